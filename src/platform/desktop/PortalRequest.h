#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

// One call of an XDG desktop portal that answers later, through the
// org.freedesktop.portal.Request object it names (ScreenCast, GlobalShortcuts,
// …). The answer is listened for before the call goes out, so one that comes
// before the call's own reply is not missed. Only the portal's own signals
// count. Nothing here blocks: the caller awaits the answer on the event loop.
namespace Portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

struct Response {
    enum class Code { granted = 0, cancelled = 1, failed = 2 };
    Code code = Code::failed;
    QVariantMap results;
    // The call itself failed (no portal, no such interface, bad arguments): D-Bus's words.
    std::optional<QString> error;
    bool granted() const { return code == Code::granted && !error; }
};

// A request under way; its answer once, from `answer()`. `cancel()` closes it
// on the portal (a dialog it shows goes) and answers cancelled at once.
class Request : public QObject {
    Q_OBJECT

public:
    // `arguments` go first, then `options` with a handle token of our own added.
    Request(QDBusConnection bus, const QString& interface, const QString& method, const QVariantList& arguments,
            QVariantMap options, QObject* parent = nullptr);
    ~Request() override;

    QCoro::Task<Response> answer();
    void cancel();
    bool isDone() const { return done_; }

signals:
    void finished();

private slots:
    void response(uint code, const QVariantMap& results);

private:
    void follow(const QString& requestPath);
    void finish(Response response);

    QDBusConnection bus_;
    QString path_;
    Response response_;
    bool done_ = false;
};

// A Request made and awaited; it goes with the answer.
QCoro::Task<Response> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                              QVariantMap options);

// A fresh token for a request or a session handle: a valid object path element.
QString token();
// The object path a request or session of ours gets for `token` on `bus`.
QString objectPath(const QDBusConnection& bus, const QString& kind, const QString& token);

}  // namespace Portal
