#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class DesktopNotifications;

// Tells the user about results and problems while they look elsewhere, and
// turns a click on a notice into opening its recording. Notices of one kind
// for one recording replace each other ("summary-<id>", …). Asking for
// permission has no counterpart on the Linux desktop: notices count as allowed.
class Notifier : public QObject {
    Q_OBJECT

public:
    static Notifier& shared();  // the session's notification service

    explicit Notifier(DesktopNotifications& desktop, QObject* parent = nullptr);

    // Called with a recording id on the main thread, after the click was answered.
    std::function<void(const QString&)> onOpen;
    std::function<void(const QString&)> onOpenReport;  // for notices whose report flag is set

    // From here on clicks are routed to the handlers.
    void start();

    void post(const QString& title, const QString& body, const QString& session, bool report = false,
              const QString& kind = QStringLiteral("summary"));

    static QString identifier(const QString& kind, const QString& session);
    // A recording's title inside a notice's text: isolated and cut to a line's worth,
    // as the desktop draws whatever it is given whole.
    static QString name(const QString& title);

    // A click's answer: the recording id under "session" (a text) picks the
    // recording, "report" (a boolean, false when missing) the handler.
    void respond(const QVariantMap& userInfo);

private:
    DesktopNotifications& desktop_;
    bool started_ = false;
};
