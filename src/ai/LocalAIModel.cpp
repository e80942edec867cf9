#include "ai/LocalAIModel.h"

#include "ai/AIErrorText.h"
#include "ai/LocalAIError.h"
#include "ai/LocalAIPlan.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderStore.h"
#include "ai/ResumableDownload.h"
#include "base/DiskSpace.h"
#include "base/FileError.h"
#include "core/AppLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

bool isDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

}  // namespace

LocalAIModel::LocalAIModel(ModelSpec spec, ProviderStore& store, LocalAIServer& server, QObject* parent)
    : QObject(parent), spec_(std::move(spec)), store_(store), server_(server)
{
    if (spec_.isInstalled())
        state_.kind = State::Kind::ready;
}

LocalAIModel::~LocalAIModel()
{
    if (transfer_)
        transfer_->cancel();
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
    setState({State::Kind::downloading, double(have) / double(spec_.fileBytes), have, {}});
    AppLog::info(spec_.label + u": downloading the model ("_s + QString::number(have) + u" bytes already here)"_s);
    running_ = true;
    run(generation_);
}

void LocalAIModel::cancel()
{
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

QCoro::Task<> LocalAIModel::fetch()
{
    // Without the publisher's digest a file could not be checked, so it is not fetched.
    if (spec_.sources.isEmpty() || !isDigest(spec_.sha256))
        throw LocalAIError::of(LocalAIError::Kind::noSource);
    for (qsizetype i = 0; i < spec_.sources.size(); ++i) {
        const QUrl& source = spec_.sources[i];
        transfer_ = std::make_shared<ResumableDownload>(source, spec_.partialFile(), spec_.fileBytes,
                                                        [this](qint64 bytes) {
                                                            if (state_.kind == State::Kind::downloading)
                                                                setState({State::Kind::downloading,
                                                                          double(bytes) / double(spec_.fileBytes),
                                                                          bytes,
                                                                          {}});
                                                        });
        const auto transfer = transfer_;
        std::exception_ptr failure;
        try {
            co_await transfer->run();
        } catch (const DownloadCancelled&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        transfer_.reset();
        if (!failure)
            co_return;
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
}

QCoro::Task<> LocalAIModel::run(int generation)
{
    try {
        co_await fetch();
        setState({State::Kind::verifying, 0, 0, {}});
        const QString partial = spec_.partialFile();
        const bool matches = co_await QtConcurrent::run(&LocalAIModel::verify, spec_.partialFile(), spec_.sha256);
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
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            description = QString::fromUtf8(e.what());
        }
        if (generation == generation_) {
            AppLog::error(spec_.label + u" download failed: "_s + description);
            setState({State::Kind::failed, 0, 0, aiErrorText(error)});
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
