#include "ai/LLMCall.h"

#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "ai/LineSplitter.h"
#include "ai/Network.h"
#include "ai/NetworkError.h"
#include "ai/OnDeviceRuntime.h"
#include "ai/StreamParser.h"
#include "base/Graphemes.h"
#include "base/JsonReader.h"
#include "core/AppLog.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include "ai/NextSignal.h"

using namespace Qt::StringLiterals;

namespace LLMCallParts {

struct Cancelled {};

// Wakes a coroutine when a reply has data or has ended, whichever comes first.
class ReplyWaker : public QObject {
    Q_OBJECT

public:
    explicit ReplyWaker(QNetworkReply* reply)
    {
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWaker::woke);
        connect(reply, &QNetworkReply::finished, this, &ReplyWaker::woke);
    }

signals:
    void woke();
};

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A reply with its waker. Both go with deleteLater(): they may still be inside
// one of their own signals when the exchange ends.
struct Transfer {
    explicit Transfer(QNetworkReply* r) : reply(r), waker(new ReplyWaker(r)) {}

    QCoro::Task<> dataOrEnd()
    {
        if (reply->bytesAvailable() > 0 || reply->isFinished())
            co_return;
        co_await nextSignal(waker.get(), &ReplyWaker::woke);
    }

    std::unique_ptr<QNetworkReply, LaterDeleter> reply;
    std::unique_ptr<ReplyWaker, LaterDeleter> waker;
};

QString hostOf(const QString& baseURL)
{
    const QString host = QUrl(baseURL.trimmed()).host();
    return host.isEmpty() ? u"?"_s : host;
}

bool isStall(std::exception_ptr outcome)
{
    try {
        std::rethrow_exception(outcome);
    } catch (const LLMError& e) {
        return e.kind() == LLMError::Kind::stalled;
    } catch (...) {
        return false;
    }
}

// Scheme, host and port of where a refused redirect pointed; its path and query may carry anything.
QString redirectOrigin(const QNetworkReply& reply)
{
    QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        target = QUrl::fromEncoded(reply.rawHeader("Location"));
    target = reply.url().resolved(target);
    const QString origin =
        target.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return origin.isEmpty() ? u"?"_s : origin;
}

// What ended a transfer that failed below HTTP.
[[noreturn]] void fail(const QNetworkReply& reply, const LLMClient& client)
{
    // The request allows redirects within its origin only (the key would follow).
    if (reply.error() == QNetworkReply::InsecureRedirectError) {
        const QString origin = redirectOrigin(reply);
        AppLog::error(u"AI request to "_s + hostOf(client.profile().baseURL) + u" ("_s + client.profile().model +
                      u") was redirected to "_s + origin + u", not followed"_s);
        throw LLMError::redirected(origin);
    }
    // Qt reports its own transfer time-out as a cancellation.
    const auto code = reply.error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError
                                                                             : reply.error();
    throw NetworkError(code, reply.errorString());
}

}  // namespace LLMCallParts

using namespace LLMCallParts;

LLMAttempt::LLMAttempt(std::chrono::milliseconds firstReply, std::chrono::milliseconds between,
                       std::chrono::milliseconds tick, bool waitsForHold)
    : firstReply_(firstReply), between_(between), paused_(waitsForHold)
{
    clock_.start();
    watch_.setInterval(tick);
    connect(&watch_, &QTimer::timeout, this, &LLMAttempt::check);
    watch_.start();
}

void LLMAttempt::arrived() { last_ = clock_.elapsed(); }

void LLMAttempt::pastHold()
{
    if (!paused_)
        return;
    paused_ = false;
    clock_.restart();
}

void LLMAttempt::check()
{
    if (over_ || paused_)
        return;
    const qint64 now = clock_.elapsed();
    const qint64 elapsed = last_ ? now - *last_ : now;
    const auto limit = last_ ? between_ : firstReply_;
    if (elapsed >= limit.count())
        settle(std::make_exception_ptr(LLMError::stalled()));
}

void LLMAttempt::settle(std::exception_ptr outcome)
{
    if (over_)
        return;
    over_ = true;
    outcome_ = outcome;
    watch_.stop();
    if (reply && !reply->isFinished())
        reply->abort();
    emit ended();
}

LLMCall::LLMCall(const LLMClient& client, QString system, QString user, std::optional<bool> thinking,
                 LLMStream* stream)
    : client_(client), system_(std::move(system)), user_(std::move(user)), thinking_(thinking), stream_(stream)
{
}

void LLMCall::start(const LLMClient& client, const QString& system, const QString& user,
                    std::optional<bool> thinking, LLMStream* stream)
{
    std::shared_ptr<LLMCall> call(new LLMCall(client, system, user, thinking, stream));
    call->self_ = call;
    stream->call_ = call;
    run(call.get());  // runs on by itself; the stream only holds a weak handle
}

void LLMCall::cancel()
{
    cancelled_ = true;
    stream_ = nullptr;
    if (current_)
        current_->settle(std::make_exception_ptr(Cancelled{}));
}

void LLMCall::deliver(StreamDelta delta)
{
    if (stream_)
        stream_->push(std::move(delta));
}

void LLMCall::finish(std::exception_ptr error)
{
    if (stream_)
        stream_->end(error);
}

LLMAttempt* LLMCall::makeAttempt()
{
    const StallLimits& limits = client_.limits;
    const bool local = client_.profile().isLocalAI();
    attempts_.emplace_back(
        new LLMAttempt(local ? limits.localFirstReply : limits.firstReply, limits.between, limits.tick, local));
    return attempts_.back().get();
}

void LLMCall::releaseWhenIdle()
{
    // The call, its attempts and their coroutines go together, once nothing of
    // them runs any more, and from a clean stack.
    if (!runDone_ || readers_ > 0 || !self_)
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [keep = std::move(self_)] {}, Qt::QueuedConnection);
}

QCoro::Task<> LLMCall::attemptOnce(LLMCall* self, LLMAttempt* attempt)
{
    self->current_ = attempt;
    read(self, attempt);
    if (!attempt->isOver()) {
        co_await nextSignal(attempt, &LLMAttempt::ended);
    }
    self->current_ = nullptr;
}

QCoro::Task<> LLMCall::run(LLMCall* self)
{
    bool retryAllowed = true;
    for (;;) {
        LLMAttempt* attempt = self->makeAttempt();
        co_await attemptOnce(self, attempt);
        if (self->cancelled_)
            break;
        const std::exception_ptr outcome = attempt->outcome();
        if (!outcome) {
            self->finish(nullptr);
            break;
        }
        if (retryAllowed && isStall(outcome)) {
            AppLog::info(u"the AI reply got stuck, asking again"_s);
            if (attempt->hadDelta())
                self->deliver(StreamDelta::restarted());
            retryAllowed = false;
            continue;
        }
        self->finish(outcome);
        break;
    }
    self->runDone_ = true;
    self->releaseWhenIdle();
}

QCoro::Task<> LLMCall::read(LLMCall* self, LLMAttempt* attempt)
{
    ++self->readers_;
    try {
        if (self->client_.profile().isLocalAI()) {
            OnDeviceRuntime* runtime = LLMClient::localRuntime();
            if (!runtime)
                throw LLMError::notConfigured(LLMError::tr("本机 AI 没有准备好。"));
            // A call given up while it waits (the consumer left) starts no server.
            const LocalPlace place = co_await runtime->acquire([attempt] { attempt->pastHold(); },
                                                               [attempt] { return attempt->isOver(); });
            if (attempt->isOver()) {
                runtime->release();
            } else {
                std::exception_ptr failure;
                try {
                    co_await self->exchange(attempt, self->client_.aimedAt(place.baseURL, place.key));
                } catch (...) {
                    failure = std::current_exception();
                }
                runtime->release();
                if (failure)
                    std::rethrow_exception(failure);
            }
        } else {
            co_await self->exchange(attempt, self->client_);
        }
        attempt->settle(nullptr);
    } catch (...) {
        attempt->settle(std::current_exception());
    }
    --self->readers_;
    self->releaseWhenIdle();
}

QCoro::Task<> LLMCall::exchange(LLMAttempt* attempt, LLMClient client)
{
    std::optional<bool> thinking = thinking_;
    bool resent = false;
    for (;;) {
        const LLMClient::Request request = client.request(system_, user_, thinking, LLMClient::replyTokens);
        Transfer transfer(sharedNetwork().post(request.request, request.body));
        QNetworkReply* reply = transfer.reply.get();
        attempt->reply = reply;
        co_await transfer.dataOrEnd();
        if (attempt->isOver())
            co_return;
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::InsecureRedirectError)
            fail(*reply, client);
        if (status == 0) {
            if (reply->error() != QNetworkReply::NoError)
                fail(*reply, client);
            status = 200;
        }
        // A service that rejects the reasoning settings gets the question once more without them.
        if (status == 400 && thinking && !resent &&
            !LLMClient::reasoningOptions(client.profile().kind, client.profile().model, thinking).empty()) {
            resent = true;
            thinking.reset();
            attempt->reply = nullptr;
            continue;
        }
        if (status < 400)
            co_await readReply(attempt, transfer, client);
        else
            co_await readError(attempt, transfer, client, status);
        co_return;
    }
}

QCoro::Task<> LLMCall::readReply(LLMAttempt* attempt, Transfer& transfer, const LLMClient& client)
{
    QNetworkReply* reply = transfer.reply.get();
    StreamParser parser(client.profile().kind);
    LineSplitter splitter;
    bool sawText = false;
    const auto onLine = [&](QByteArrayView line) {
        if (attempt->isOver() || line.isEmpty())
            return;
        if (auto delta = parser.feed(QString::fromUtf8(line))) {
            attempt->arrived();
            sawText = sawText || delta->kind == StreamDelta::Kind::text;
            deliver(std::move(*delta));
        }
    };
    for (;;) {
        if (attempt->isOver())
            co_return;
        if (reply->bytesAvailable() > 0) {
            splitter.feed(reply->readAll(), onLine);
            continue;
        }
        if (reply->isFinished())
            break;
        co_await transfer.dataOrEnd();
    }
    if (reply->error() != QNetworkReply::NoError)
        fail(*reply, client);
    splitter.finish(onLine);
    if (parser.brokeOff() && !attempt->isOver())
        throw NetworkError(QNetworkReply::ProtocolFailure,
                           NetworkError::tr("回复还没传完，连接就断了"));
    if (stream_ && parser.cutOff())
        stream_->cutOff_ = true;
    if (sawText || attempt->isOver())
        co_return;
    const auto text = parser.finish();
    if (!text || text->isEmpty())
        throw LLMError::empty();
    deliver(StreamDelta::answer(*text));
}

QCoro::Task<> LLMCall::readError(LLMAttempt* attempt, Transfer& transfer, const LLMClient& client,
                                 int status)
{
    QNetworkReply* reply = transfer.reply.get();
    QString body;
    LineSplitter splitter;
    const auto onLine = [&](QByteArrayView line) {
        if (body.size() < 2001)
            body += QString::fromUtf8(line);
    };
    for (;;) {
        if (attempt->isOver())
            co_return;
        if (body.size() >= 2001)
            break;
        if (reply->bytesAvailable() > 0) {
            splitter.feed(reply->readAll(), onLine);
            continue;
        }
        if (reply->isFinished()) {
            splitter.finish(onLine);
            break;
        }
        co_await transfer.dataOrEnd();
    }
    std::optional<QString> message;
    QJsonParseError parseError{};
    const QJsonDocument document = Json::document(body.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        message = LLMClient::errorText(document.object());
    const QString text = message.value_or(body);
    AppLog::error(u"AI request to "_s + hostOf(client.profile().baseURL) + u" ("_s + client.profile().model +
                  u") failed: HTTP "_s + QString::number(status) + u' ' + Graphemes::prefix(text, 300));
    throw LLMError::http(status, text);
}

#include "LLMCall.moc"
