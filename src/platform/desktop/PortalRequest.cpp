#include "platform/desktop/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {

const QString portalRequestInterface = u"org.freedesktop.portal.Request"_s;

}  // namespace

namespace Portal {

QString token()
{
    return u"orlatch"_s + QUuid::createUuid().toString(QUuid::Id128);
}

QString objectPath(const QDBusConnection& bus, const QString& kind, const QString& token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return path + u'/' + kind + u'/' + sender + u'/' + token;
}

Request::Request(QDBusConnection bus, const QString& interface, const QString& method, const QVariantList& arguments,
                 QVariantMap options, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected()) {
        Response failed;
        failed.error = u"no session bus"_s;
        QMetaObject::invokeMethod(this, [this, failed] { finish(failed); }, Qt::QueuedConnection);
        return;
    }
    const QString handle = token();
    options.insert(u"handle_token"_s, handle);
    // Listen before asking: the answer may come before the call's reply.
    follow(objectPath(bus_, u"request"_s, handle));
    QDBusMessage call = QDBusMessage::createMethodCall(service, Portal::path, interface, method);
    QVariantList all = arguments;
    all.append(options);
    call.setArguments(all);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 30'000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            Response failed;
            failed.error = reply.error().message().isEmpty() ? reply.error().name() : reply.error().message();
            finish(failed);
            return;
        }
        follow(reply.value().path());  // older portals name the request their own way
    });
}

Request::~Request()
{
    if (!done_)
        cancel();
}

void Request::follow(const QString& requestPath)
{
    if (done_ || requestPath == path_)
        return;
    if (!path_.isEmpty())
        bus_.disconnect(service, path_, portalRequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
    path_ = requestPath;
    // Naming the service matches the sender: another peer's signal of that name never arrives.
    bus_.connect(service, path_, portalRequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
}

void Request::response(uint code, const QVariantMap& results)
{
    Response r;
    r.code = code == 0 ? Response::Code::granted : code == 1 ? Response::Code::cancelled : Response::Code::failed;
    r.results = results;
    finish(r);
}

void Request::cancel()
{
    if (done_)
        return;
    if (!path_.isEmpty() && bus_.isConnected())
        bus_.asyncCall(QDBusMessage::createMethodCall(service, path_, portalRequestInterface, u"Close"_s));
    Response cancelled;
    cancelled.code = Response::Code::cancelled;
    finish(cancelled);
}

void Request::finish(Response response)
{
    if (done_)
        return;
    done_ = true;
    if (!path_.isEmpty())
        bus_.disconnect(service, path_, portalRequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
    response_ = std::move(response);
    emit finished();
}

QCoro::Task<Response> Request::answer()
{
    if (!done_) {
        const QPointer<Request> self(this);
        co_await qCoro(this, &Request::finished);
        if (!self)
            co_return Response{};
    }
    co_return response_;
}

QCoro::Task<Response> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                              QVariantMap options)
{
    Request call(std::move(bus), interface, method, arguments, std::move(options));
    auto answering = call.answer();
    co_return co_await std::move(answering);
}

}  // namespace Portal
