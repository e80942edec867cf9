/*
 * Runs a browser process and turns its asynchronous DevTools protocol into calls that wait for
 * their answer. One handler sorts each incoming message into replies, keyed by id, or events, kept
 * in order of arrival; sending a command then waits until its id turns up among the replies.
 * Starting must succeed before page commands are used, since it obtains the session id they carry.
 * Waiting goes through QTest::qWaitFor, which runs the event loop, so socket and process signals
 * arrive meanwhile.
 */
#include "DevTools.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

DevTools::DevTools()
{
    // Replies carry the id of their command; events have none.
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (o.contains(u"id"_s))
            replies_.insert(o.value(u"id"_s).toInt(), o);
        else
            events_.push_back({o.value(u"method"_s).toString(), o.value(u"params"_s).toObject()});
    });
}

DevTools::~DevTools()
{
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // Closing concerns the whole browser, so the command goes out without a page session.
        send(u"Browser.close"_s, {}, QString());
        socket_.close();
    }
    // The process has to end before the members are destroyed: `profile_` is declared first, so
    // its directory is removed last.
    if (browser_.state() != QProcess::NotRunning && !browser_.waitForFinished(5000)) {
        browser_.kill();
        browser_.waitForFinished(5000);
    }
}

bool DevTools::start(const QString& program)
{
    browser_.setProgram(program);
    // Port 0 lets the browser choose a free port, which start then reads from its error output.
    // The temporary profile keeps runs apart from each other and from a user's own.
    browser_.setArguments({u"--headless=new"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--no-first-run"_s,
                           u"--no-default-browser-check"_s, u"--disable-extensions"_s,
                           u"--disable-background-networking"_s, u"--disable-component-update"_s,
                           u"--disable-sync"_s, u"--metrics-recording-only"_s, u"--hide-scrollbars"_s,
                           u"--remote-debugging-address=127.0.0.1"_s, u"--remote-debugging-port=0"_s,
                           u"--user-data-dir="_s + profile_.path(), u"about:blank"_s});
    browser_.setProcessChannelMode(QProcess::SeparateChannels);
    browser_.start();
    if (!browser_.waitForStarted(10'000))
        return false;
    QByteArray err;
    // The line may arrive in pieces, so the pattern is tried on all output so far. The wait also
    // ends when the browser exits.
    static const QRegularExpression listening(u"DevTools listening on (ws://127\\.0\\.0\\.1:\\d+/\\S+)"_s);
    QString endpoint;
    (void)QTest::qWaitFor([&] {
        err += browser_.readAllStandardError();
        const auto m = listening.match(QString::fromUtf8(err));
        if (m.hasMatch())
            endpoint = m.captured(1);
        return !endpoint.isEmpty() || browser_.state() == QProcess::NotRunning;
    }, 30'000);
    if (endpoint.isEmpty())
        return false;
    socket_.open(QUrl(endpoint));
    if (!QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 10'000))
        return false;
    const auto target = send(u"Target.createTarget"_s, {{u"url"_s, u"about:blank"_s}}, QString());
    if (!target)
        return false;
    // With `flatten`, page messages share this one socket and are told apart by their session id.
    const auto attached = send(u"Target.attachToTarget"_s,
                               {{u"targetId"_s, target->value(u"targetId"_s)}, {u"flatten"_s, true}}, QString());
    if (!attached)
        return false;
    session_ = attached->value(u"sessionId"_s).toString();
    // A domain sends its events only once it is enabled.
    for (const QString& domain : {u"Page"_s, u"Runtime"_s, u"Log"_s, u"Network"_s})
        if (!call(domain + u".enable"_s))
            return false;
    return true;
}

std::optional<QJsonObject> DevTools::send(const QString& method, const QJsonObject& params, const QString& session)
{
    const int id = nextId_++;
    QJsonObject message{{u"id"_s, id}, {u"method"_s, method}, {u"params"_s, params}};
    if (!session.isEmpty())
        message.insert(u"sessionId"_s, session);
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    if (!QTest::qWaitFor([&] { return replies_.contains(id); }, 20'000))
        return std::nullopt;
    // Taking the reply out keeps the map small. Ids are not reused, so a reply after the time-out
    // cannot be mistaken for another's.
    const QJsonObject reply = replies_.take(id);
    if (reply.contains(u"error"_s))
        return std::nullopt;
    return reply.value(u"result"_s).toObject();
}

std::optional<QJsonObject> DevTools::call(const QString& method, const QJsonObject& params)
{
    return send(method, params, session_);
}

QJsonValue DevTools::evaluate(const QString& expression)
{
    const auto result = call(u"Runtime.evaluate"_s, {{u"expression"_s, expression}, {u"returnByValue"_s, true}});
    // A throwing expression is still a successful command; the exception is reported inside the
    // result.
    if (!result || result->contains(u"exceptionDetails"_s))
        return QJsonValue::Undefined;
    return result->value(u"result"_s).toObject().value(u"value"_s);
}

bool DevTools::waitFor(const QString& expression, int ms)
{
    // Undefined converts to false, so an expression that throws because an element is not there
    // yet is simply tried again.
    return QTest::qWaitFor([&] { return evaluate(expression).toBool(); }, ms);
}

bool DevTools::waitForEvent(const QString& method, int ms)
{
    // Events recorded before the call count too; clear them first to wait for a new one.
    return QTest::qWaitFor([&] {
        return std::any_of(events_.begin(), events_.end(), [&](const DevToolsEvent& e) { return e.method == method; });
    }, ms);
}
