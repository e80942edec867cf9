/*
 * Takes key combinations for the whole X session on an xcb connection of its own and runs a
 * callback when one is pressed. grab() turns a chord into a key code and modifier mask, grabs it
 * on the root window and files the callback in held_ under an id; the HotKeyGrab it returns gives
 * the combination back through release() when destroyed. readEvents() matches key presses against
 * held_, woken by the socket or by a queued call after code that waited for the server. The
 * connection sits in x_, which stays null when no display could be opened. Requests to window
 * managers use the same connection.
 */
#include "platform/hotkeys/HotKeyGrabber.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Keysym values (X11/keysymdef.h).
constexpr xcb_keysym_t keysymSpace = 0x0020;
// The function keys' values follow one another, so keysymOf() reaches F2 to F12 by adding to this
// one.
constexpr xcb_keysym_t keysymF1 = 0xffbe;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysymAltR = 0xffea;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymSuperR = 0xffec;
// The server's answer to a grab that another client already holds.
constexpr quint8 errorBadAccess = 10;

// The keysym of a key of the app's table, 0 when it is none of them.
xcb_keysym_t keysymOf(const QString& key)
{
    if (key.size() == 1) {
        // Only capitals and digits are known: 'R' (0x52) becomes 0x72, the keysym of r, while a
        // lower-case "r" gives 0. A digit's keysym equals its character code.
        const char16_t c = key.at(0).unicode();
        if (c >= u'A' && c <= u'Z')
            return xcb_keysym_t(c - u'A' + u'a');  // the unshifted letter names the key
        if (c >= u'0' && c <= u'9')
            return xcb_keysym_t(c);
        return 0;
    }
    if (key == u"Space"_s)
        return keysymSpace;
    if (key.size() >= 2 && key.at(0) == u'F') {
        bool ok = false;
        const int n = key.mid(1).toInt(&ok);
        // Writing the number out again and comparing refuses spellings such as "F05", which
        // toInt() would accept. "F12" gives 0xffbe + 11 = 0xffc9.
        if (ok && n >= 1 && n <= 12 && key.mid(1) == QString::number(n))
            return keysymF1 + xcb_keysym_t(n - 1);
    }
    return 0;
}

// xcb hands out replies, errors and events as malloc'd blocks, so they go back through free() and
// not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace

HotKeyGrabError::HotKeyGrabError(Kind kind, const QString& detail)
    : std::runtime_error(detail.toStdString()), kind_(kind)
{
}

struct HotKeyGrabber::Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* symbols = nullptr;
    // The usual places of these modifiers. Each stays as it is when the keyboard map can't be read
    // or doesn't name such a key.
    quint16 altMask = XCB_MOD_MASK_1;
    quint16 superMask = XCB_MOD_MASK_4;
    quint16 numLockMask = XCB_MOD_MASK_2;
    QSocketNotifier* notifier = nullptr;
    QHash<quint8, quint32> lastRelease;  // key code -> time of its last release

    ~Connection()
    {
        // The notifier goes first, as it watches the descriptor that xcb_disconnect closes. The
        // null checks matter because the constructor can give up with the object half filled.
        delete notifier;
        if (symbols)
            xcb_key_symbols_free(symbols);
        if (conn)
            xcb_disconnect(conn);
    }

    quint16 lockVariants(size_t i) const
    {
        // A grab matches the modifier state exactly, locks included, so one grab alone would be
        // dead while Caps Lock or Num Lock is on. Control+Alt with the default masks is 0x0c; the
        // four variants make it 0x0c, 0x0e, 0x1c and 0x1e. The index must stay below 4.
        const std::array<quint16, 4> v = {0, quint16(XCB_MOD_MASK_LOCK), numLockMask,
                                          quint16(XCB_MOD_MASK_LOCK | numLockMask)};
        return v[i];
    }

    quint16 chordMask() const
    {
        // The modifiers that count when a press is compared. Caps Lock, Num Lock and the mouse
        // buttons also show in an event's state and are masked out with this.
        return quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | altMask | superMask);
    }

    // Where Num Lock, Alt and Super sit differs between keyboard maps.
    void readModifierMap()
    {
        const XcbPtr<xcb_get_modifier_mapping_reply_t> reply(
            xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
        if (!reply)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        // The table has eight rows of this many key codes: Shift, Lock, Control, then Mod1 to
        // Mod5. With four codes a row, Mod4 is row 6, starts at index 24 and has the mask 1 << 6 =
        // 0x40.
        const int perModifier = reply->keycodes_per_modifier;
        bool altSeen = false, superSeen = false, numSeen = false;
        for (int mod = 3; mod < 8; ++mod) {  // Mod1 … Mod5
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t code = codes[mod * perModifier + k];
                // Rows with fewer keys are padded with zeros.
                if (code == 0)
                    continue;
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, 0);
                const quint16 mask = quint16(1u << mod);
                // The first row that names a key wins, so a second Alt or Super on a later
                // modifier doesn't move the mask.
                if ((sym == keysymAltL || sym == keysymAltR) && !altSeen)
                    altMask = mask, altSeen = true;
                else if ((sym == keysymSuperL || sym == keysymSuperR) && !superSeen)
                    superMask = mask, superSeen = true;
                else if (sym == keysymNumLock && !numSeen)
                    numLockMask = mask, numSeen = true;
            }
        }
    }
};

HotKeyGrabber& HotKeyGrabber::shared()
{
    // Never destroyed: the grabs last until the process ends, and the X server
    // gives them back with the connection.
    static auto* grabber = new HotKeyGrabber(qgetenv("DISPLAY"));
    return *grabber;
}

HotKeyGrabber::HotKeyGrabber(const QByteArray& display, QObject* parent) : QObject(parent)
{
    if (display.isEmpty())
        return;
    // Kept in a local until everything has worked: each early return below destroys it and leaves
    // x_ null, which isAvailable() reports.
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->conn = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(x->conn))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->conn));
    // The display name may choose a screen: ":0.1" gives the number 1, so the iterator moves on
    // once. If it runs out, there is no such screen.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return;
    x->root = it.data->root;
    x->symbols = xcb_key_symbols_alloc(x->conn);
    if (!x->symbols)
        return;
    // Needs the key symbols allocated above, to find out which key each code stands for.
    x->readModifierMap();
    x->notifier = new QSocketNotifier(xcb_get_file_descriptor(x->conn), QSocketNotifier::Read);
    connect(x->notifier, &QSocketNotifier::activated, this, &HotKeyGrabber::readEvents);
    x_ = std::move(x);
}

// Defined here because destroying x_ needs the full Connection type.
HotKeyGrabber::~HotKeyGrabber() = default;

// The second test notices a connection that was opened and has been lost since.
bool HotKeyGrabber::isAvailable() const { return x_ && !xcb_connection_has_error(x_->conn); }

std::unique_ptr<HotKeyGrab> HotKeyGrabber::grab(const HotKeyChord& chord, std::function<void()> pressed)
{
    if (!isAvailable())
        throw HotKeyGrabError(HotKeyGrabError::Kind::unavailable, u"no X11 display"_s);
    const xcb_keysym_t sym = keysymOf(chord.key);
    if (sym == 0)
        throw HotKeyGrabError(HotKeyGrabError::Kind::unknownKey, u"no such key: "_s + chord.key);
    // Several key codes may carry the same keysym. The list ends with XCB_NO_SYMBOL, so an entry
    // of that kind in first place means no key has it; otherwise the first code is used.
    const XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(x_->symbols, sym));
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        throw HotKeyGrabError(HotKeyGrabError::Kind::unknownKey, u"the keyboard has no key "_s + chord.key);
    const xcb_keycode_t keycode = codes.get()[0];

    // Alt and Super take the masks read from the keyboard map, as their place isn't fixed; Control
    // and Shift have bits of their own in X.
    quint16 mask = 0;
    if (chord.control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (chord.alt)
        mask |= x_->altMask;
    if (chord.shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (chord.super)
        mask |= x_->superMask;

    // The server would let us take our own combination twice; one of them would
    // then silently lose it when the other is given back.
    for (const Held& h : std::as_const(held_))
        if (h.keycode == keycode && h.modifiers == mask)
            throw HotKeyGrabError(HotKeyGrabError::Kind::taken, u"already taken by this app"_s);

    // All four requests go out before the first answer is waited for, so the variants don't each
    // cost a round trip to the server.
    std::array<xcb_void_cookie_t, 4> cookies;
    for (size_t i = 0; i < cookies.size(); ++i)
        cookies[i] = xcb_grab_key_checked(x_->conn, 0, x_->root, quint16(mask | x_->lockVariants(i)), keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool failed = false;
    quint8 errorCode = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (const XcbPtr<xcb_generic_error_t> error(xcb_request_check(x_->conn, cookie)); error) {
            failed = true;
            errorCode = error->error_code;
        }
    }
    // Checking reads from the socket; events read along the way wait in xcb's queue.
    QMetaObject::invokeMethod(this, &HotKeyGrabber::readEvents, Qt::QueuedConnection);
    // One refused variant fails the whole chord, which would otherwise be dead under that lock
    // state. The variants that were granted have to go before the throw, as there is no HotKeyGrab
    // yet to give them back.
    if (failed) {
        ungrab(keycode, mask);  // only our own grabs are given back
        if (errorCode == errorBadAccess)
            throw HotKeyGrabError(HotKeyGrabError::Kind::taken, u"another program holds it"_s);
        throw HotKeyGrabError(HotKeyGrabError::Kind::unknownKey, u"the X server refused the key (error "_s
                                                                   + QString::number(errorCode) + u')');
    }

    // Ids only count up and are not reused, so an id noted in readEvents() can't come to mean a
    // newer grab.
    const quint64 id = nextId_++;
    held_.insert(id, Held{keycode, mask, std::move(pressed)});
    return std::unique_ptr<HotKeyGrab>(new HotKeyGrab(this, id));
}

void HotKeyGrabber::release(quint64 id)
{
    // An unknown id is ignored, so releasing twice does no harm.
    const auto it = held_.constFind(id);
    if (it == held_.constEnd())
        return;
    // Copied, because erasing destroys the element while its key code and mask are still needed.
    // The entry goes even when the connection is lost and the server can't be told.
    const Held held = *it;
    held_.erase(it);
    if (isAvailable())
        ungrab(held.keycode, held.modifiers);
}

void HotKeyGrabber::ungrab(quint8 keycode, quint16 modifiers)
{
    // The same four variants as in grab(); any left out would keep the key taken under that lock
    // state. Errors in the answers are dropped.
    std::array<xcb_void_cookie_t, 4> cookies;
    for (size_t i = 0; i < cookies.size(); ++i)
        cookies[i] = xcb_ungrab_key_checked(x_->conn, keycode, x_->root, quint16(modifiers | x_->lockVariants(i)));
    // Waiting for the server's answer means the key is free for others once this returns.
    for (const xcb_void_cookie_t cookie : cookies)
        std::free(xcb_request_check(x_->conn, cookie));
    QMetaObject::invokeMethod(this, &HotKeyGrabber::readEvents, Qt::QueuedConnection);
}

void HotKeyGrabber::readEvents()
{
    if (!isAvailable())
        return;
    // Ids are collected first and the callbacks run after the queue is empty, so a callback that
    // grabs or releases can't change held_ while the loop below walks it.
    std::vector<quint64> fired;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(x_->conn)) {
        const XcbPtr<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_release_event_t*>(raw);
            x_->lastRelease.insert(key->detail, key->time);
        } else if (type == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(raw);
            // A held key repeats as a release and a press with the same time stamp.
            const auto last = x_->lastRelease.constFind(key->detail);
            // A release at time 5000 followed by a press at 5000 is a repeat and is skipped; a
            // press at 5120 is a new one. Holding the key thus fires once.
            if (last != x_->lastRelease.constEnd() && *last == key->time)
                continue;
            const quint16 mods = key->state & x_->chordMask();
            for (auto it = held_.cbegin(); it != held_.cend(); ++it)
                if (it->keycode == key->detail && it->modifiers == mods) {
                    fired.push_back(it.key());
                    lastPressTime_ = key->time;
                }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // The key symbols are cached on our side. Without the refresh, a later grab() would
            // look up its key in the old layout.
            xcb_refresh_keyboard_mapping(x_->symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(raw));
        }
    }
    // A broken connection's descriptor stays readable, so the notifier would fire without end.
    if (xcb_connection_has_error(x_->conn))
        x_->notifier->setEnabled(false);
    // An action may give back grabs (its own or others'): look each one up again.
    for (const quint64 id : fired) {
        const auto it = held_.constFind(id);
        if (it != held_.constEnd() && it->pressed) {
            // A copy, because the callback may release its own grab, which would destroy the
            // stored function while it runs.
            const auto pressed = it->pressed;
            pressed();
        }
    }
}

namespace {

xcb_atom_t atom(xcb_connection_t* conn, const char* name)
{
    // The 0 asks the server to create the atom if it doesn't exist yet, so XCB_ATOM_NONE comes
    // back only when the request fails. Each call waits for an answer.
    const XcbPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

quint32 HotKeyGrabber::activeWindow() const
{
    if (!isAvailable())
        return 0;
    const xcb_atom_t active = atom(x_->conn, "_NET_ACTIVE_WINDOW");
    // The last two numbers are offset and length in units of four bytes: one window id from the
    // start. Where no window manager sets the property the value is empty, and the length check
    // below turns that into 0.
    const XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x_->conn, xcb_get_property(x_->conn, 0, x_->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void HotKeyGrabber::activate(quint32 window, quint32 time, bool handBack)
{
    if (!isAvailable() || window == 0)
        return;
    xcb_client_message_event_t message{};
    // Window managers take this request as a message about the window sent to the root, with the
    // two substructure masks below; sent to the window itself it would not reach them.
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(x_->conn, "_NET_ACTIVE_WINDOW");
    // Window managers may hold back an application's request to keep it from stealing the focus,
    // judging by the time passed along; a pager's request counts as the user's own wish.
    message.data.data32[0] = handBack ? 2u : 1u;  // source: pager, or application
    message.data.data32[1] = time;
    message.data.data32[2] = 0;
    xcb_send_event(x_->conn, 0, x_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Nothing here waits for an answer, so without the flush the message could stay in xcb's
    // buffer.
    xcb_flush(x_->conn);
}

void HotKeyGrabber::showOnEveryDesktop(quint32 window)
{
    if (!isAvailable() || window == 0)
        return;
    // Goes the same way as the message in activate(): to the root window, for the window manager
    // to act on, then flushed.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(x_->conn, "_NET_WM_DESKTOP");
    message.data.data32[0] = 0xFFFFFFFFu;  // every desktop
    message.data.data32[1] = 1;            // from an application
    xcb_send_event(x_->conn, 0, x_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x_->conn);
}

HotKeyGrab::HotKeyGrab(HotKeyGrabber* owner, quint64 id) : owner_(owner), id_(id) {}

HotKeyGrab::~HotKeyGrab()
{
    // While the connection lives, this waits for the server, so the combination is free for other
    // programs once the object is gone.
    if (owner_)
        owner_->release(id_);
}
