#pragma once

#include "ai/ModelSpec.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class LocalAIServer;
class QNetworkReply;
class ProviderStore;
class ResumableDownload;

// One local model file as the settings and the ask pane see it: absent,
// downloading (resumed from the partial file), verifying, ready or failed.
// Main thread only.
class LocalAIModel : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { absent, downloading, verifying, ready, failed };
        Kind kind = Kind::absent;
        double fraction = 0;  // downloading: bytes on disk / file size
        qint64 bytes = 0;     // downloading: bytes on disk
        QString text;         // failed: what the user reads
        bool operator==(const State&) const = default;
    };

    // Ready when the file is there with its exact size; the digest is tested only after a download.
    LocalAIModel(ModelSpec spec, ProviderStore& store, LocalAIServer& server, QObject* parent = nullptr);
    ~LocalAIModel() override;

    static LocalAIModel& chat();
    static LocalAIModel& search();

    const ModelSpec& spec() const { return spec_; }
    const State& state() const { return state_; }
    bool isReady() const { return state_.kind == State::Kind::ready; }
    bool isDownloading() const { return running_; }
    qint64 partialBytes() const;
    // Why the model cannot be downloaded (no source, no published digest to check it
    // against), or empty while a download may work. The app offers it only then.
    const QString& unavailableText() const { return unavailable_; }

    // Starts or resumes the download; nothing while one runs or when ready.
    void download();
    // Stops the transfer; the partial file stays for a later resume.
    void cancel();
    // Removes the model and its partial file and stops its server.
    void deleteModel();

    // SHA-256 of the file in 8 MiB reads against 64 lowercase hex digits.
    static bool verify(const QString& file, const QString& sha256);

signals:
    void stateChanged();
    void modelReady(const QString& fileName);  // "OrlatchModelReady"

private:
    QCoro::Task<> run(int generation);
    QCoro::Task<QString> fetch();  // gives the digest the file is checked against
    QCoro::Task<QString> publishedDigest(const QUrl& source);
    void setState(State state);

    ModelSpec spec_;
    ProviderStore& store_;
    LocalAIServer& server_;
    State state_;
    bool running_ = false;
    int generation_ = 0;  // a deletion starts a new one; an older install then stops quietly
    std::shared_ptr<ResumableDownload> transfer_;
    QPointer<QNetworkReply> lookup_;  // the digest request under way
    bool lookupCancelled_ = false;
    QString unavailable_;
};
