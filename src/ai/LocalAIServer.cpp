#include "ai/LocalAIServer.h"

#include "ai/LocalAIError.h"
#include "ai/Network.h"
#include "ai/NextSignal.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "core/AppLog.h"
#include "platform/process/ProcessInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int fallbackPort = 18765;

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return fallbackPort;
    const int port = probe.serverPort();
    probe.close();
    return port > 0 ? port : fallbackPort;
}

// 32 bytes of the system's secure random source as 64 hex digits; never logged, never stored.
QString freshKey()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QCoro::Task<bool> isHealthy(QString base, std::chrono::milliseconds limit)
{
    QNetworkRequest request(QUrl(base + u"/health"_s));
    request.setTransferTimeout(int(std::max<qint64>(limit.count(), 100)));
    QNetworkReply* reply = sharedNetwork().get(request);
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    co_return status == 200 && body.contains(u"ok"_s);
}

}  // namespace

LocalAIServer::LocalAIServer(ModelSpec spec, QObject* parent) : QObject(parent), spec_(std::move(spec))
{
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        if (inFlight_ == 0)
            stop();
    });
}

LocalAIServer::~LocalAIServer()
{
    stop();
    // Retired processes are children: their destructors wait for them to end.
    for (QProcess* p : findChildren<QProcess*>()) {
        if (p->state() != QProcess::NotRunning && !p->waitForFinished(3000))
            p->kill();
    }
}

LocalAIServer& LocalAIServer::chat()
{
    static auto* server = new LocalAIServer(ModelSpec::chat());
    return *server;
}

LocalAIServer& LocalAIServer::search()
{
    static auto* server = new LocalAIServer(ModelSpec::embedding());
    return *server;
}

std::optional<qint64> LocalAIServer::processId() const
{
    if (!isRunning())
        return std::nullopt;
    return process_->processId();
}

bool LocalAIServer::isRunning() const { return process_ && process_->state() == QProcess::Running; }

QCoro::Task<LocalPlace> LocalAIServer::acquire(std::function<void()> pastHold, std::function<bool()> cancelled)
{
    const auto gaveUp = [&] { return cancelled && cancelled(); };
    while (hold_) {
        if (gaveUp())
            throw AcquireCancelled{};
        co_await QCoro::sleepFor(timing_.holdStep);
    }
    // A caller that left during the hold must not start a server when it ends.
    if (gaveUp())
        throw AcquireCancelled{};
    if (pastHold)
        pastHold();
    ++inFlight_;
    idleTimer_.stop();
    LocalPlace place;
    try {
        place = co_await ensureRunning();
    } catch (...) {
        --inFlight_;
        throw;
    }
    if (gaveUp()) {
        release();  // the server others may share stays up until idle
        throw AcquireCancelled{};
    }
    co_return place;
}

void LocalAIServer::release()
{
    const int n = inFlight_ - 1;
    inFlight_ = std::max(n, 0);
    if (n > 0)
        return;
    idleTimer_.start(timing_.idle);
}

void LocalAIServer::stop()
{
    idleTimer_.stop();
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        AppLog::info(spec_.label + u": server stopped"_s);
        retire(process_);
    }
    process_ = nullptr;
    place_.reset();
    QFile::remove(spec_.pidFile());
    emit stateChanged();
}

void LocalAIServer::retire(QProcess* process)
{
    // Not waited for here; the object goes once the process has ended.
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    else
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

void LocalAIServer::ended(QProcess* process)
{
    process->deleteLater();
    // Only the current server's exit clears the state; a stopped one's was cleared by stop().
    if (process_ != process)
        return;
    AppLog::info(spec_.label + u": server ended"_s);
    process_ = nullptr;
    place_.reset();
    QFile::remove(spec_.pidFile());
    emit stateChanged();
}

QCoro::Task<LocalPlace> LocalAIServer::ensureRunning()
{
    if (place_ && isRunning()) {
        // A copy: co_return moves from the value it is handed, which would empty place_.
        const LocalPlace running = *place_;
        co_return running;
    }
    if (starting_) {
        // A server destroyed meanwhile (the app ending) leaves nothing to read.
        if (!co_await nextSignal(this, &LocalAIServer::startFinished))
            throw std::runtime_error("the local model server was shut down while it started");
        if (startError_)
            std::rethrow_exception(startError_);
        const LocalPlace started = *startPlace_;  // a copy, for every waiter
        co_return started;
    }
    starting_ = true;
    startError_ = nullptr;
    startPlace_.reset();
    try {
        startPlace_ = co_await launch();
        place_ = startPlace_;
    } catch (...) {
        startError_ = std::current_exception();
    }
    starting_ = false;
    const std::exception_ptr error = startError_;
    const std::optional<LocalPlace> place = startPlace_;
    emit startFinished();  // the waiters take the result before anything else can start
    emit stateChanged();
    if (error)
        std::rethrow_exception(error);
    co_return *place;
}

QCoro::Task<LocalPlace> LocalAIServer::launch()
{
    if (!spec_.isInstalled())
        throw LocalAIError::of(spec_.kind == ModelSpec::Kind::chat ? LocalAIError::Kind::notInstalled
                                                                   : LocalAIError::Kind::searchNotInstalled);
    const auto program = executable();
    if (!program)
        throw LocalAIError::of(LocalAIError::Kind::serverMissing);
    killLeftover(spec_.pidFile());

    const int port = freePort();
    const QString key = freshKey();
    AppLog::addSecret(key);  // masked in whatever echoes it
    auto* process = new QProcess(this);
    process->setProgram(*program);
    process->setArguments(spec_.serverArguments(port));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LLAMA_API_KEY"_s, key);  // not on the command line, where anyone could read it
    process->setProcessEnvironment(environment);

    QDir().mkpath(AppLog::folder());
    const QString logPath = AppLog::folder() + u'/' + spec_.serverLogName();
    QFile log(logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.close();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(logPath, QIODevice::Append);
    } else {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    process->setStandardInputFile(QProcess::nullDevice());

    process->start();
    if (!co_await qCoro(process).waitForStarted(std::chrono::seconds(30))) {
        const QString reason = process->errorString();
        process->deleteLater();
        throw LocalAIError::serverFailed(reason);
    }
    process_ = process;
    connect(process, &QProcess::finished, this, [this, process] { ended(process); });
    try {
        AtomicFile::write(spec_.pidFile(), QByteArray::number(process->processId()));
    } catch (const FileError&) {
    }
    AppLog::info(spec_.label + u": server starting on port "_s + QString::number(port));

    const QPointer<QProcess> watched = process;
    const auto giveUp = [&](const QString& text) {
        if (watched && watched->state() != QProcess::NotRunning) {
            watched->terminate();
            retire(watched);
        }
        if (process_ == watched) {
            process_ = nullptr;
            QFile::remove(spec_.pidFile());
        }
        return LocalAIError::serverFailed(text);
    };
    const QString base = u"http://127.0.0.1:"_s + QString::number(port);
    const QDeadlineTimer deadline(timing_.healthDeadline);
    for (;;) {
        if (deadline.hasExpired())
            throw giveUp(tr("两分钟内没有准备好。"));
        if (!watched || watched->state() != QProcess::Running || process_ != watched)
            throw giveUp(tr("组件意外退出（详见日志 local-ai-server.log）。"));
        const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
        if (co_await isHealthy(base, std::min(remaining, std::chrono::milliseconds(5000)))) {
            if (watched && watched->state() == QProcess::Running && process_ == watched) {
                AppLog::info(spec_.label + u": server ready"_s);
                co_return LocalPlace{base + u"/v1"_s, key};
            }
            continue;
        }
        co_await QCoro::sleepFor(timing_.healthPoll);
    }
}

void LocalAIServer::killLeftover(const QString& pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    const int pid = QString::fromUtf8(file.readAll()).trimmed().toInt(&ok);
    file.close();
    if (!ok || pid <= 0)
        return;
    // The id may belong to another program by now; only a llama-server is ended.
    const auto path = ProcessInfo::executablePath(pid);
    if (path && path->endsWith(u"/llama-server"_s))
        ProcessInfo::terminate(pid);
    QFile::remove(pidFile);
}

void LocalAIServer::killLeftovers()
{
    killLeftover(ModelSpec::chat().pidFile());
    killLeftover(ModelSpec::embedding().pidFile());
}

std::optional<QString> LocalAIServer::executable(const QString& appDir)
{
    const QString bundled = QDir::cleanPath(appDir + u"/../libexec/orlatch/llama-server"_s);
    const QFileInfo info(bundled);
    if (info.isFile() && info.isExecutable())
        return bundled;
    const QString onPath = QStandardPaths::findExecutable(u"llama-server"_s);
    if (!onPath.isEmpty())
        return onPath;
    return std::nullopt;
}

std::optional<QString> LocalAIServer::executable() { return executable(QCoreApplication::applicationDirPath()); }
