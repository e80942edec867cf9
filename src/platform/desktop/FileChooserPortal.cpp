/*
 * Asks the desktop portal to show a save dialog and hands the chosen local path to a callback. The
 * portal answers in two steps: the SaveFile call returns a request handle, and the user's choice
 * comes later as a Response signal on that handle's object. saveFile() therefore makes a
 * PortalRequest that subscribes to the expected path before the call goes out, moves to the
 * returned path if that differs, and deletes itself once it has finished. The streaming operators
 * and registerTypes() let the file filter travel inside the call's option map.
 */
#include "platform/desktop/FileChooserPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString objectPath = u"/org/freedesktop/portal/desktop"_s;
const QString chooser = u"org.freedesktop.portal.FileChooser"_s;
const QString requestInterface = u"org.freedesktop.portal.Request"_s;

// One entry of the portal's filter list, (sa(us)): a name and its glob patterns.
struct PortalFilter {
    QString name;
    QList<QPair<uint, QString>> patterns;
};

}  // namespace

// The macro specializes a Qt template, so it has to stand at global scope, between the two halves
// of the unnamed namespace.
Q_DECLARE_METATYPE(PortalFilter)
Q_DECLARE_METATYPE(QList<PortalFilter>)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name;
    // D-Bus needs the element type up front, since an empty array would otherwise have no
    // signature.
    argument.beginArray(qMetaTypeId<QPair<uint, QString>>());
    for (const auto& [kind, pattern] : filter.patterns) {
        argument.beginStructure();
        argument << kind << pattern;
        argument.endStructure();
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Nothing here reads a filter back, but qDBusRegisterMetaType needs both operators for a type.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name;
    argument.beginArray();
    filter.patterns.clear();
    while (!argument.atEnd()) {
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        filter.patterns.append({kind, pattern});
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Has to run before a filter is put into a message, or QtDBus has no signature for it. The static
// initializer makes later calls cost nothing.
void registerTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<QPair<uint, QString>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    (void)done;
}

// Waits for the Response signal of one request, then goes.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    // Has no parent: the object owns itself until finish() schedules its deletion.
    PortalRequest(QDBusConnection bus, std::function<void(std::optional<QString>)> chosen)
        : bus_(std::move(bus)), chosen_(std::move(chosen))
    {
    }

    bool follow(const QString& requestPath)
    {
        // In the usual case the handle is the predicted path, and the subscription made before the
        // call stays untouched.
        if (requestPath == path_)
            return true;
        if (!path_.isEmpty())
            bus_.disconnect(portalService, path_, requestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
        path_ = requestPath;
        return bus_.connect(portalService, path_, requestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
    }

public slots:
    void response(uint code, const QVariantMap& results)
    {
        std::optional<QString> file;
        // Any code but 0 means no choice was made. With code 0, an empty uris list gives an empty
        // URL, which is not a local file, so the callback gets no value in that case too.
        if (code == 0) {
            const QStringList uris = results.value(u"uris"_s).toStringList();
            const QUrl url(uris.value(0));
            if (url.isLocalFile())
                file = url.toLocalFile();
        }
        finish(file);
    }

public:
    // Goes without an answer (the call itself failed).
    void drop()
    {
        // Emptied first so that finish() cleans up without calling chosen: the caller then hears
        // through unavailable alone.
        chosen_ = {};
        finish(std::nullopt);
    }

    void finish(const std::optional<QString>& file)
    {
        if (done_)
            return;
        // Set before the callback runs, so that a second Response, or a call back into finish()
        // from the callback, does nothing.
        done_ = true;
        bus_.disconnect(portalService, path_, requestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
        if (chosen_)
            chosen_(file);
        deleteLater();
    }

private:
    QDBusConnection bus_;
    std::function<void(std::optional<QString>)> chosen_;
    QString path_;
    bool done_ = false;
};

}  // namespace

namespace FileChooserPortal {

void saveFile(const SaveOptions& options, std::function<void(std::optional<QString>)> chosen,
              std::function<void()> unavailable, const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        if (unavailable)
            unavailable();
        return;
    }
    registerTypes();
    const QString token = u"orlatch"_s + QUuid::createUuid().toString(QUuid::Id128);
    // The portal builds the request path from the caller's bus name, without the colon and with
    // dots as underscores: ":1.42" becomes "1_42", and the path ends in request/1_42/ and the
    // token. Id128 writes the UUID without braces or hyphens, which an object path could not hold.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    auto* request = new PortalRequest(bus, std::move(chosen));
    // Listen before asking: the answer may come before the call's reply.
    request->follow(objectPath + u"/request/"_s + sender + u'/' + token);

    QVariantMap dialog;
    dialog.insert(u"handle_token"_s, token);
    dialog.insert(u"modal"_s, true);
    if (!options.currentName.isEmpty())
        dialog.insert(u"current_name"_s, options.currentName);
    if (!options.currentFolder.isEmpty())  // a byte string ending in NUL
        dialog.insert(u"current_folder"_s, QByteArray(QFile::encodeName(options.currentFolder)).append('\0'));
    if (!options.extension.isEmpty()) {
        // With extension "md" and filter name "Markdown" this is ("Markdown", [(0, "*.md")]). The
        // same value goes in as the whole list and as the current choice.
        const PortalFilter filter{options.filterName.isEmpty() ? options.extension : options.filterName,
                                  {{0u, u"*."_s + options.extension}}};
        dialog.insert(u"filters"_s, QVariant::fromValue(QList<PortalFilter>{filter}));
        dialog.insert(u"current_filter"_s, QVariant::fromValue(filter));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, objectPath, chooser, u"SaveFile"_s);
    call << options.parentWindow << options.title << dialog;
    // The ten seconds cover the reply with the handle, not the user's time in the dialog. The
    // watcher is the request's child and the request is the handler's context, so a Response that
    // comes first takes both away.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10'000), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                     [watcher, request, unavailable = std::move(unavailable)] {
                         QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                         watcher->deleteLater();
                         if (reply.isError()) {
                             // No portal, or no file chooser in it: our own dialog instead.
                             request->drop();
                             if (unavailable)
                                 unavailable();
                             return;
                         }
                         request->follow(reply.value().path());
                     });
}

}  // namespace FileChooserPortal

#include "FileChooserPortal.moc"
