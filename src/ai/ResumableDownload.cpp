#include "ai/ResumableDownload.h"

#include "ai/LocalAIError.h"
#include "ai/LocalAIPlan.h"
#include "ai/Network.h"
#include "ai/NetworkError.h"
#include "base/FileError.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

ResumableDownload::ResumableDownload(QUrl url, QString target, qint64 total, std::function<void(qint64)> progress,
                                     std::chrono::milliseconds stallTimeout)
    : url_(std::move(url)),
      target_(std::move(target)),
      total_(total),
      progress_(std::move(progress)),
      stallTimeout_(stallTimeout)
{
}

void ResumableDownload::cancel()
{
    cancelled_ = true;
    if (reply_ && !reply_->isFinished())
        reply_->abort();
}

QCoro::Task<> ResumableDownload::run()
{
    for (int pass = 0;; ++pass) {
        const QFileInfo info(target_);
        const qint64 have = info.exists() ? std::max<qint64>(info.size(), 0) : 0;
        QNetworkRequest request(url_);
        request.setTransferTimeout(int(stallTimeout_.count()));
        if (have > 0)
            request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');
        written_ = have;
        answered_ = false;
        refused_ = false;
        restart_ = false;
        failure_ = nullptr;
        lastReportMs_ = -1;

        QNetworkReply* reply = sharedNetwork().get(request);
        reply_ = reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] { respond(reply); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] { receive(reply); });
        if (!reply->isFinished())
            co_await reply;
        if (reply->bytesAvailable() > 0)
            receive(reply);
        const QNetworkReply::NetworkError error = reply->error();
        const QString errorText = reply->errorString();
        reply_ = nullptr;
        reply->deleteLater();

        file_.close();
        if (progress_)
            progress_(written_);

        if (restart_ && !cancelled_ && pass == 0)
            continue;
        if (failure_)
            std::rethrow_exception(failure_);
        if (cancelled_ || refused_) {
            if (written_ == total_)
                co_return;  // a complete file, its body refused
            throw DownloadCancelled{};
        }
        // Qt ends a transfer that stalled past its time-out as if it had been cancelled.
        if (error == QNetworkReply::OperationCanceledError)
            throw NetworkError(QNetworkReply::TimeoutError,
                               u"no data for %1 s after %2 of %3 bytes"_s.arg(stallTimeout_.count() / 1000.0)
                                   .arg(written_)
                                   .arg(total_));
        if (error != QNetworkReply::NoError)
            throw NetworkError(error, errorText);
        if (written_ != total_)
            throw NetworkError(QNetworkReply::RemoteHostClosedError, u"the download ended after %1 of %2 bytes"_s
                                                                         .arg(written_)
                                                                         .arg(total_));
        co_return;
    }
}

void ResumableDownload::respond(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answered_ || (status >= 300 && status < 400))
        return;  // a redirect on the way
    answered_ = true;
    const LocalAIPlan::Resume plan = LocalAIPlan::resume(status, written_, total_);
    if (status == 200 || status == 206) {
        const bool empty = plan == LocalAIPlan::Resume::restart;
        if (empty)
            written_ = 0;
        if (!openForAppend(empty))
            refuse(reply);  // ends as a cancellation
        return;
    }
    if (status == 416) {
        if (plan != LocalAIPlan::Resume::complete) {
            // The file is longer than the model, or otherwise not what the server has.
            QFile::resize(target_, 0);
            written_ = 0;
            restart_ = true;
        }
        refuse(reply);
        return;
    }
    failure_ = std::make_exception_ptr(LocalAIError::http(status));
    refuse(reply);
}

bool ResumableDownload::openForAppend(bool empty)
{
    file_.setFileName(target_);
    const QIODevice::OpenMode mode = empty ? QIODevice::WriteOnly | QIODevice::Truncate
                                           : QIODevice::WriteOnly | QIODevice::Append;
    return file_.open(mode);
}

void ResumableDownload::refuse(QNetworkReply* reply)
{
    refused_ = true;
    // Not from inside the reply's own signal.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void ResumableDownload::receive(QNetworkReply* reply)
{
    const QByteArray chunk = reply->readAll();
    if (!file_.isOpen() || failure_ || chunk.isEmpty())
        return;
    if (file_.write(chunk) != chunk.size()) {
        failure_ = std::make_exception_ptr(FileError(target_, file_.errorString()));
        file_.close();
        reply->abort();
        return;
    }
    written_ += chunk.size();
    const qint64 now = steadyMs();
    if (progress_ && (lastReportMs_ < 0 || now - lastReportMs_ > 250)) {
        lastReportMs_ = now;
        progress_(written_);
    }
}
