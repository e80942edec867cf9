#pragma once

#include <QFile>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QNetworkReply;

// The download was cancelled, or its answer could not be taken in.
struct DownloadCancelled {};

// One HTTP transfer of one source into a partial file, resumed from the file's
// size with a Range request. run() succeeds once the file holds exactly `total`
// bytes; otherwise it throws LocalAIError::http, NetworkError (a stall past
// `stallTimeout` as TimeoutError), FileError or DownloadCancelled.
class ResumableDownload {
public:
    ResumableDownload(QUrl url, QString target, qint64 total, std::function<void(qint64 written)> progress,
                      std::chrono::milliseconds stallTimeout = std::chrono::seconds(60));

    QCoro::Task<> run();
    // Ends the transfer; the partial file keeps what it has.
    void cancel();

private:
    void respond(QNetworkReply* reply);
    void receive(QNetworkReply* reply);
    void refuse(QNetworkReply* reply);
    bool openForAppend(bool empty);

    QUrl url_;
    QString target_;
    qint64 total_;
    std::function<void(qint64)> progress_;
    std::chrono::milliseconds stallTimeout_;

    QFile file_;
    qint64 written_ = 0;
    qint64 lastReportMs_ = -1;
    bool answered_ = false;
    bool refused_ = false;  // the body is not taken in
    bool restart_ = false;  // a 416 for a file that was not complete: start again from byte 0
    bool cancelled_ = false;
    std::exception_ptr failure_;
    QPointer<QNetworkReply> reply_;
};
