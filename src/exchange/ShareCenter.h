#pragma once

#include "exchange/ShareError.h"
#include "exchange/ShareRecord.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class Settings;
class ShareDialogs;
class ShareHost;

// The one client of the share service, main thread only. It keeps each
// recording's ShareRecord in share.json, uploads the report page, keeps the
// online copy in step with the local report, stops sharing and counts views.
class ShareCenter : public QObject {
    Q_OBJECT

public:
    ShareCenter(ShareHost& host, ShareDialogs& dialogs, Settings& settings);
    ~ShareCenter() override;

    // The app's one instance over the shared model and the standard settings, made on
    // first use; its questions go to the dialogs given to useDialogs() before that.
    static ShareCenter& shared();
    // Without them the questions are declined and failures only logged.
    static void useDialogs(std::unique_ptr<ShareDialogs> dialogs);

    // The built-in share site and the host name the texts show.
    static QString defaultBase();
    static QString defaultHost();

    // What the recording page shows while an operation runs: recording id → progress line.
    const QHash<QString, QString>& busy() const { return busy_; }
    qint64 revision() const { return revision_; }

    std::optional<ShareRecord> record(const QString& id);
    void setRecord(const std::optional<ShareRecord>& record, const QString& id);

    QCoro::Task<> share(QString id);
    QCoro::Task<> update(QString id, bool quiet);
    QCoro::Task<> stop(QString id, bool confirm);
    void deleteOnline(const QString& id);
    QCoro::Task<> refreshViews(QString id);
    void reportChanged(const QString& id);
    bool isStale(const QString& id);
    bool syncPending(const QString& id) const { return pendingSync_.contains(id); }

    // The base address in use; throws ShareError (badAddress) when it is not https
    // (plain http is allowed for 127.0.0.1 alone).
    QString base() const;
    QString deviceID();

    // The quiet wait after the last report change (3 s; tests shorten it).
    std::chrono::milliseconds syncDelay{3000};
    // How often share waits to look at a running report job again.
    std::chrono::milliseconds reportPoll{400};

    static QString errorText(const std::exception& error);

signals:
    void busyChanged();
    void revisionChanged();

private:
    struct Created {
        QString id, url, token;
    };
    struct Stats {
        qint64 views = 0;
        bool takenDown = false;
    };

    QCoro::Task<QByteArray> send(QByteArray method, QString path, std::optional<QString> token,
                                 std::optional<QByteArray> body);
    QCoro::Task<Created> create(QByteArray body);
    QCoro::Task<qint64> put(ShareRecord record, QByteArray body);
    QCoro::Task<> remove(ShareRecord record);
    QCoro::Task<Stats> stats(ShareRecord record);

    std::optional<QString> pageHTML(const QString& id, const std::optional<QString>& address);
    std::optional<QByteArray> pageBody(const QString& id, const QString& html);
    void setBusy(const QString& id, const QString& text);
    void clearBusy(const QString& id);
    QString shareFile(const QString& id) const;
    QString path(const QString& recordId) const;
    void showFailure(const QString& message);

    ShareHost& host_;
    ShareDialogs& dialogs_;
    Settings& settings_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QHash<QString, QString> busy_;
    QHash<QString, std::optional<ShareRecord>> records_;
    qint64 revision_ = 0;
    struct StaleMemo {
        QString version;
        bool stale = false;
    };
    QHash<QString, StaleMemo> staleCache_;
    QHash<QString, QPointer<QTimer>> pendingSync_;
};
