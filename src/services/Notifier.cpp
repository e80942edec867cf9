/*
 * Sends desktop notices about recordings and leads clicks on them back to the app. post() attaches
 * the recording id and the report flag to the notice; after start(), a click brings that map to
 * respond(), which picks the handler and calls it later.
 */
#include "services/Notifier.h"

#include "base/ShownNames.h"
#include "core/AppLog.h"
#include "platform/desktop/DesktopNotifications.h"

#include <QTimer>

using namespace Qt::StringLiterals;

Notifier& Notifier::shared()
{
    // Never deleted, so it stays usable until the process ends.
    static auto* notifier = new Notifier(DesktopNotifications::shared());
    return *notifier;
}

Notifier::Notifier(DesktopNotifications& desktop, QObject* parent) : QObject(parent), desktop_(desktop) {}

void Notifier::start()
{
    // A second connection would make one click open the recording twice.
    if (started_)
        return;
    started_ = true;
    connect(&desktop_, &DesktopNotifications::clicked, this, &Notifier::respond);
}

QString Notifier::identifier(const QString& kind, const QString& session) { return kind + u'-' + session; }

QString Notifier::name(const QString& title) { return ShownNames::inLine(title, 60); }

void Notifier::post(const QString& title, const QString& body, const QString& session, bool report,
                    const QString& kind)
{
    AppLog::info(u"notification ("_s + kind + u") "_s + session + u": "_s + title);
    // The identifier joins kind and id, as in "summary-42", so notices of different kinds for one
    // recording stay apart.
    desktop_.post(DesktopNotice{identifier(kind, session), title, body,
                                QVariantMap{{u"session"_s, session}, {u"report"_s, report}}});
}

void Notifier::respond(const QVariantMap& userInfo)
{
    const QVariant session = userInfo.value(u"session"_s);
    // Checks the exact type, so a number is not converted into an id, and a missing entry ends
    // here too.
    if (session.typeId() != QMetaType::QString)
        return;
    const QVariant reportValue = userInfo.value(u"report"_s);
    const bool report = reportValue.typeId() == QMetaType::Bool && reportValue.toBool();
    // Copied into the callback, as the click's map may be gone by then. With this as the context,
    // destroying the notifier cancels the pending call.
    const QString id = session.toString();
    // The handler runs on a later turn of the main loop, after the click was answered.
    QTimer::singleShot(0, this, [this, id, report] {
        // Looked up when the callback runs, so a handler set or cleared since the click counts.
        const auto& handler = report ? onOpenReport : onOpen;
        if (handler)
            handler(id);
    });
}
