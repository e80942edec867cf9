#include "platform/desktop/XSettings.h"
#include "base/BackgroundPool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QtEndian>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

}  // namespace

struct XSettings::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t manager = XCB_ATOM_NONE;
    xcb_window_t owner = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        notifier.reset();
        if (c)
            xcb_disconnect(c);
    }

    // Watches the selection's owner window; a new owner announces itself as MANAGER on the root.
    void findOwner()
    {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        owner = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(r);
        if (owner != XCB_WINDOW_NONE) {
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, owner, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_flush(c);
    }

    QByteArray read()
    {
        if (owner == XCB_WINDOW_NONE)
            return {};
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, owner, property, property, 0, 0x100000), nullptr);
        QByteArray blob;
        if (r && r->format == 8)
            blob = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        return blob;
    }
};

XSettings::XSettings(const QByteArray& display, QObject* parent) : QObject(parent)
{
    const QPointer<XSettings> self(this);
    backgroundPool()->start([self, display] {
        auto x = std::make_shared<Connection>();
        x->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        if (xcb_connection_has_error(x->c))
            return;
        x->root = xcb_setup_roots_iterator(xcb_get_setup(x->c)).data->root;
        x->selection = atom(x->c, "_XSETTINGS_S0");
        x->property = atom(x->c, "_XSETTINGS_SETTINGS");
        x->manager = atom(x->c, "MANAGER");
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x->c, x->root, XCB_CW_EVENT_MASK, &mask);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, x] {
            if (self)
                self->opened(x);
        }, Qt::QueuedConnection);
    });
}

XSettings::~XSettings() = default;

void XSettings::opened(std::shared_ptr<Connection> connection)
{
    x_ = std::move(connection);
    x_->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x_->c), QSocketNotifier::Read);
    connect(x_->notifier.get(), &QSocketNotifier::activated, this, &XSettings::readEvents);
    x_->findOwner();
    reread();
}

void XSettings::readEvents()
{
    bool again = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c)) {
        const quint8 type = e->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->window == x_->owner && p->atom == x_->property)
                again = true;
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (m->type == x_->manager && m->data.data32[1] == x_->selection) {
                x_->findOwner();  // a manager came
                again = true;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
            if (d->window == x_->owner) {
                x_->findOwner();  // the manager went
                again = true;
            }
        }
        std::free(e);
    }
    if (xcb_connection_has_error(x_->c)) {
        x_->notifier.release()->deleteLater();  // this very notifier called: it goes afterwards
        x_.reset();
        values_.clear();
        emit changed();
        return;
    }
    if (again)
        reread();
}

void XSettings::reread()
{
    values_ = parse(x_->read());
    emit changed();
}

std::optional<int> XSettings::integer(const QString& name) const
{
    const auto it = values_.constFind(name);
    if (it == values_.constEnd() || it->typeId() != QMetaType::Int)
        return std::nullopt;
    return it->toInt();
}

QHash<QString, QVariant> XSettings::parse(const QByteArray& blob)
{
    QHash<QString, QVariant> out;
    if (blob.size() < 12)
        return out;
    const bool big = blob.at(0) == 1;  // MSBFirst
    const auto* data = reinterpret_cast<const uchar*>(blob.constData());
    const qsizetype size = blob.size();
    const auto card16 = [&](qsizetype at) { return big ? qFromBigEndian<quint16>(data + at) : qFromLittleEndian<quint16>(data + at); };
    const auto card32 = [&](qsizetype at) { return big ? qFromBigEndian<quint32>(data + at) : qFromLittleEndian<quint32>(data + at); };
    const auto padded = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };
    const quint32 count = card32(8);
    qsizetype at = 12;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size)
            break;
        const quint8 type = data[at];
        const quint16 nameLength = card16(at + 2);
        at += 4;
        if (at + padded(nameLength) + 4 > size)
            break;
        const QString name = QString::fromUtf8(blob.constData() + at, nameLength);
        at += padded(nameLength) + 4;  // the name, then the serial of its last change
        if (type == 0) {  // an integer
            if (at + 4 > size)
                break;
            out.insert(name, int(qint32(card32(at))));
            at += 4;
        } else if (type == 1) {  // a string
            if (at + 4 > size)
                break;
            const quint32 length = card32(at);
            at += 4;
            if (at + padded(length) > size)
                break;
            out.insert(name, QString::fromUtf8(blob.constData() + at, qsizetype(length)));
            at += padded(length);
        } else if (type == 2) {  // a colour, four 16-bit channels: not needed here
            at += 8;
        } else {
            break;  // an unknown kind: its size is unknown too
        }
    }
    return out;
}
