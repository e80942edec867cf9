#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

#include "platform/secrets/SecretStore.h"

// The API keys, one per profile id, apart from the profiles. They go to the
// desktop's keyring when one runs or the bus can start one; otherwise (and for
// keys stored before a keyring was there) to keys.json under the library root:
// a JSON object of upper-case ids to keys, owner-only (0600), replaced whole. No
// key is ever logged. Each call reads or writes afresh; nothing is cached.
//
// With a keyring, the work runs on one thread of its own, in the order asked:
// the keyring may have to be started first or may not answer at all, so the
// main thread only uses the asynchronous calls. Without one, they complete at once.
class KeyFile {
public:
    // Where a profile's key is kept: nowhere, in the desktop's keyring, or in keys.json.
    enum class Place { none, keyring, file };

    explicit KeyFile(QString url, std::unique_ptr<SecretStore> secrets = nullptr);
    ~KeyFile();

    // keys.json at the library root, with the desktop's Secret Service.
    static KeyFile& shared();

    const QString& url() const { return url_; }

    // The stored key, or the empty text when there is none or nothing can be read.
    QCoro::Task<QString> apiKeyAsync(QUuid id) const;
    // Trimmed; an empty key deletes the entry. Later reads see it. The future says whether
    // the keyring or the file took it (a failure is also logged).
    QFuture<bool> setKeyAsync(const QString& key, const QUuid& id);
    // Where the stored key is, in the order reads look (the file's copy first).
    QCoro::Task<Place> placeAsync(QUuid id) const;

    // The same, waiting for the keyring: never on the main thread.
    QString apiKey(const QUuid& id) const;
    bool setKey(const QString& key, const QUuid& id);

    // Goes up with every change of a key; what was read before it may be stale.
    quint64 revision() const { return revision_; }

private:
    QString readKey(const QString& account, Place* from = nullptr) const;
    bool writeKey(const QString& account, const QString& value);
    QString fileKey(const QString& account) const;
    bool writeFileEntry(const QString& account, const QString& key);

    QString url_;
    std::unique_ptr<SecretStore> secrets_;
    std::atomic<quint64> revision_ = 0;
    // Last, so that it finishes its work before the rest goes.
    mutable QThreadPool worker_;
};
