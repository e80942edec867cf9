#include "ai/LocalAIModel.h"
#include "base/Background.h"

#include "ai/AIErrorText.h"
#include "ai/LocalAIError.h"
#include "ai/LocalAIPlan.h"
#include "ai/LocalAIServer.h"
#include "ai/Network.h"
#include "ai/NetworkError.h"
#include "ai/ProviderStore.h"
#include "ai/ResumableDownload.h"
#include "base/DiskSpace.h"
#include "base/FileError.h"
#include "core/AppLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int lookupTimeoutMs = 60'000;

// What stands in the way of any download before one is tried, or empty.
QString unavailableFor(const ModelSpec& spec)
{
    if (spec.sources.isEmpty())
        return LocalAIError::of(LocalAIError::Kind::noSource).userText();
    if (!ModelSpec::isDigest(spec.sha256) &&
        std::none_of(spec.sources.begin(), spec.sources.end(),
                     [](const QUrl& source) { return ModelSpec::vouchesFor(source, source); }))
        return LocalAIError::of(LocalAIError::Kind::noDigest).userText();
    return {};
}

}  // namespace

LocalAIModel::LocalAIModel(ModelSpec spec, ProviderStore& store, LocalAIServer& server, QObject* parent)
    : QObject(parent), spec_(std::move(spec)), store_(store), server_(server)
{
    if (spec_.isInstalled())
        state_.kind = State::Kind::ready;
    unavailable_ = unavailableFor(spec_);
}

LocalAIModel::~LocalAIModel()
{
    cancel();
}

LocalAIModel& LocalAIModel::chat()
{
    static auto* model = new LocalAIModel(ModelSpec::chat(), ProviderStore::shared(), LocalAIServer::chat());
    return *model;
}

LocalAIModel& LocalAIModel::search()
{
    static auto* model = new LocalAIModel(ModelSpec::embedding(), ProviderStore::shared(), LocalAIServer::search());
    return *model;
}

qint64 LocalAIModel::partialBytes() const
{
    const QFileInfo info(spec_.partialFile());
    return info.isFile() ? info.size() : 0;
}

void LocalAIModel::setState(State state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    emit stateChanged();
}

void LocalAIModel::download()
{
    if (running_ || isReady())
        return;
    QDir().mkpath(spec_.folder());
    const qint64 have = partialBytes();
    const qint64 free = DiskSpace::freeBytes(spec_.folder());
    const qint64 need = LocalAIPlan::neededBytes(have, spec_.fileBytes);
    if (free < need) {
        setState({State::Kind::failed, 0, 0,
                  tr("磁盘空间不够：需要约 %1，现在只剩 %2。").arg(DiskSpace::sizeText(need), DiskSpace::sizeText(free))});
        return;
    }
    unavailable_ = unavailableFor(spec_);
    setState({State::Kind::downloading, double(have) / double(spec_.fileBytes), have, {}});
    AppLog::info(spec_.label + u": downloading the model ("_s + QString::number(have) + u" bytes already here)"_s);
    running_ = true;
    run(generation_);
}

void LocalAIModel::cancel()
{
    if (lookup_) {
        lookupCancelled_ = true;
        lookup_->abort();
    }
    if (transfer_)
        transfer_->cancel();
}

void LocalAIModel::deleteModel()
{
    cancel();
    ++generation_;
    QTimer::singleShot(0, &server_, [server = &server_] { server->stop(); });
    QFile::remove(spec_.modelFile());
    QFile::remove(spec_.partialFile());
    if (spec_.kind == ModelSpec::Kind::chat)
        store_.removeLocalAI();
    setState({});
    AppLog::info(spec_.label + u": model deleted"_s);
}

QCoro::Task<QString> LocalAIModel::publishedDigest(const QUrl& source)
{
    // The hub names a large file's SHA-256 in "X-Linked-Etag" on its own answer for the
    // file's address, the redirect to its storage included; no other host is believed.
    QUrl address = source;
    for (int hop = 0; hop < 5 && ModelSpec::vouchesFor(source, address); ++hop) {
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(lookupTimeoutMs);
        lookupCancelled_ = false;
        QNetworkReply* reply = sharedNetwork().head(request);
        lookup_ = reply;
        if (!reply->isFinished())
            co_await reply;
        lookup_ = nullptr;
        reply->deleteLater();
        if (lookupCancelled_)
            throw DownloadCancelled{};
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) {
            // Qt ends a transfer that timed out as if it had been cancelled.
            if (reply->error() == QNetworkReply::OperationCanceledError)
                throw NetworkError(QNetworkReply::TimeoutError, reply->errorString());
            throw NetworkError(reply->error(), reply->errorString());
        }
        if (reply->hasRawHeader("X-Linked-Etag")) {
            const QString digest = ModelSpec::digestFromEtag(reply->rawHeader("X-Linked-Etag"));
            if (digest.isEmpty())
                break;
            co_return digest;
        }
        const QUrl next = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (status < 300 || status >= 400 || next.isEmpty())
            break;
        address = address.resolved(next);
    }
    throw LocalAIError::of(LocalAIError::Kind::noDigest);
}

QCoro::Task<QString> LocalAIModel::fetch()
{
    if (spec_.sources.isEmpty())
        throw LocalAIError::of(LocalAIError::Kind::noSource);
    for (qsizetype i = 0; i < spec_.sources.size(); ++i) {
        const QUrl& source = spec_.sources[i];
        // Without the publisher's digest a file could not be checked, so it is not fetched.
        QString digest = spec_.sha256;
        std::exception_ptr failure;
        try {
            if (!ModelSpec::isDigest(digest))
                digest = co_await publishedDigest(source);
            transfer_ = std::make_shared<ResumableDownload>(
                source, spec_.partialFile(), spec_.fileBytes, [this](qint64 bytes) {
                    if (state_.kind == State::Kind::downloading)
                        setState({State::Kind::downloading, double(bytes) / double(spec_.fileBytes), bytes, {}});
                });
            const auto transfer = transfer_;
            co_await transfer->run();
        } catch (const DownloadCancelled&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        transfer_.reset();
        if (!failure)
            co_return digest;
        const QString host = source.host().isEmpty() ? u"?"_s : source.host();
        const bool last = i + 1 == spec_.sources.size();
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            AppLog::info(spec_.label + u": "_s + host + u" failed: "_s + QString::fromUtf8(e.what()));
        }
        if (last)
            std::rethrow_exception(failure);
    }
    co_return {};
}

QCoro::Task<> LocalAIModel::run(int generation)
{
    try {
        const QString digest = co_await fetch();
        setState({State::Kind::verifying, 0, 0, {}});
        const QString partial = spec_.partialFile();
        const bool matches = co_await QtConcurrent::run(backgroundPool(), &LocalAIModel::verify, partial, digest);
        if (generation != generation_) {
            running_ = false;  // deleted meanwhile: nothing to install
            co_return;
        }
        if (!matches) {
            QFile::remove(partial);
            throw LocalAIError::of(LocalAIError::Kind::badChecksum);
        }
        QFile::remove(spec_.modelFile());
        if (!QFile::rename(partial, spec_.modelFile()))
            throw FileError(spec_.modelFile(), u"the verified download could not be moved into place"_s);
        AppLog::info(spec_.label + u": model ready"_s);
        running_ = false;
        transfer_.reset();
        setState({State::Kind::ready, 0, 0, {}});
        if (spec_.kind == ModelSpec::Kind::chat)
            store_.addLocalAI(!store_.active().has_value());
        emit modelReady(spec_.fileName);
    } catch (const DownloadCancelled&) {
        running_ = false;
        transfer_.reset();
        if (generation == generation_)
            setState({});
    } catch (...) {
        running_ = false;
        transfer_.reset();
        const auto error = std::current_exception();
        QString description;
        QString shown = aiErrorText(error);
        try {
            std::rethrow_exception(error);
        } catch (const NetworkError& e) {
            description = QString::fromUtf8(e.what());
            // A download has no API address and no "重试": it is offered again below the text.
            if (e.isConnectionFailure())
                shown = tr("下载断了，连不上模型的下载服务器：检查网络后再下载，已经下载的部分不会丢。");
        } catch (const LocalAIError& e) {
            description = QString::fromUtf8(e.what());
            if (e.kind() == LocalAIError::Kind::noSource || e.kind() == LocalAIError::Kind::noDigest)
                unavailable_ = e.userText();
        } catch (const std::exception& e) {
            description = QString::fromUtf8(e.what());
        }
        if (generation == generation_) {
            AppLog::error(spec_.label + u" download failed: "_s + description);
            setState({State::Kind::failed, 0, 0, shown});
        }
    }
}

bool LocalAIModel::verify(const QString& file, const QString& sha256)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray chunk = input.read(8 * 1024 * 1024);
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError)
                return false;
            break;
        }
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex()) == sha256;
}
