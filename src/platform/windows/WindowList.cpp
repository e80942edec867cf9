/*
 * Lists an X server's windows front to back with title, class, process, geometry and layer, tells
 * whether one window is on screen, and asks the window manager to keep a window on all desktops.
 * Each call opens its own Connection, which looks up the atoms first because the later requests
 * are built from them. Reading has two halves: ask() sends a window's requests and collect() turns
 * the replies into a WindowInfo. The current desktop is read before collect(), which needs it to
 * judge visibility. Between calls only the display name is kept.
 */
#include "platform/windows/WindowList.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// XCB hands out replies and errors as malloc'd blocks, so they must go back through free(), not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// The values index both atomNames and atoms_. A new entry goes before AtomCount and at the same
// position in atomNames; a name left out would leave a null pointer at the array's end for strlen
// to read.
enum Atom : std::size_t {
    ClientListStacking,
    ClientList,
    WmPid,
    WmName,
    Utf8String,
    WmState,
    WmStateHidden,
    WmStateAbove,
    WmStateBelow,
    WmDesktop,
    CurrentDesktop,
    FrameExtents,
    WindowType,
    WindowTypeDock,
    WindowTypeDesktop,
    WmStateSticky,
    AtomCount
};

constexpr std::array<const char*, AtomCount> atomNames = {
    "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST",     "_NET_WM_PID",
    "_NET_WM_NAME",              "UTF8_STRING",          "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",      "_NET_WM_STATE_ABOVE",  "_NET_WM_STATE_BELOW",
    "_NET_WM_DESKTOP",           "_NET_CURRENT_DESKTOP", "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE",       "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_STATE_STICKY",
};

// Used both ways: collect() recognises it in a window's desktop property, and keepOnAllDesktops()
// writes and sends it.
constexpr quint32 allDesktops = 0xFFFFFFFF;

// One connection for one call: opened, read from, closed.
class Connection {
public:
    explicit Connection(const QByteArray& display)
    {
        // An empty name passes null, which makes XCB use DISPLAY. xcb_connect returns an object
        // even when it fails, so the error has to be asked for and the object still has to be
        // disconnected.
        c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber_);
        if (xcb_connection_has_error(c_)) {
            xcb_disconnect(c_);
            c_ = nullptr;
            return;
        }
        // The server's screens can only be walked one by one: for screen 1 the loop steps once.
        // Running out of screens closes the connection, and the null c_ then makes the object test
        // false.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber_ && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c_);
            c_ = nullptr;
            return;
        }
        root_ = it.data->root;
        // Ask for every atom first, then collect: one round trip, not fifteen.
        std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
        for (std::size_t i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(c_, 0, uint16_t(std::strlen(atomNames[i])), atomNames[i]);
        for (std::size_t i = 0; i < AtomCount; ++i) {
            XcbPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c_, cookies[i], nullptr));
            // A failed lookup is stored as XCB_ATOM_NONE, which contains() refuses to match.
            atoms_[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
    }
    ~Connection()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    // A copy would disconnect the same connection a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return c_ != nullptr; }
    xcb_connection_t* get() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(Atom a) const { return atoms_[a]; }

    // Only sends the request; cardinals() or bytes() waits for the reply. The length counts
    // four-byte units, so the default 4096 reads at most 16384 bytes, and anything longer is cut
    // off there.
    xcb_get_property_cookie_t ask(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t length = 4096) const
    {
        return xcb_get_property(c_, 0, w, property, type, 0, length);
    }
    // The values of a 32-bit property; nothing when the window does not have it.
    std::optional<std::vector<quint32>> cardinals(xcb_get_property_cookie_t cookie) const
    {
        XcbPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
        // A property stored under another type than the one asked for comes back with its real
        // type but no data. With format 32 that passes this test and gives an empty vector, so
        // callers check for empty before front().
        if (!r || r->type == XCB_ATOM_NONE || r->format != 32)
            return std::nullopt;
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
        // The length is in bytes: 12 bytes make 3 values.
        return std::vector<quint32>(v, v + xcb_get_property_value_length(r.get()) / 4);
    }
    std::optional<QByteArray> bytes(xcb_get_property_cookie_t cookie) const
    {
        XcbPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
        if (!r || r->type == XCB_ATOM_NONE || r->format != 8)
            return std::nullopt;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

private:
    xcb_connection_t* c_ = nullptr;
    int screenNumber_ = 0;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, AtomCount> atoms_{};
};

bool contains(const std::optional<std::vector<quint32>>& values, xcb_atom_t a)
{
    return values && a != XCB_ATOM_NONE && std::find(values->begin(), values->end(), a) != values->end();
}

// Every request for a window is sent before the first reply is read, so a whole
// list costs about one round trip.
struct Pending {
    xcb_window_t id;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t pid, netName, name, wmClass, state, desktop, extents, type;
};

Pending ask(const Connection& c, xcb_window_t w)
{
    Pending p{};
    p.id = w;
    p.attributes = xcb_get_window_attributes(c.get(), w);
    p.geometry = xcb_get_geometry(c.get(), w);
    // Translates the window's own corner (0, 0) to root coordinates. The position in the geometry
    // reply is relative to the parent, which is the window manager's frame once the window has
    // been reparented.
    p.origin = xcb_translate_coordinates(c.get(), w, c.root(), 0, 0);
    p.pid = c.ask(w, c.atom(WmPid), XCB_ATOM_CARDINAL, 1);
    p.netName = c.ask(w, c.atom(WmName), c.atom(Utf8String));
    p.name = c.ask(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    p.wmClass = c.ask(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    p.state = c.ask(w, c.atom(WmState), XCB_ATOM_ATOM, 64);
    p.desktop = c.ask(w, c.atom(WmDesktop), XCB_ATOM_CARDINAL, 1);
    p.extents = c.ask(w, c.atom(FrameExtents), XCB_ATOM_CARDINAL, 4);
    p.type = c.ask(w, c.atom(WindowType), XCB_ATOM_ATOM, 64);
    return p;
}

// Collects the replies of ask(); nothing when the window went away meanwhile.
std::optional<WindowInfo> collect(const Connection& c, const Pending& p, std::optional<quint32> currentDesktop)
{
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c.get(), p.attributes, nullptr));
    XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c.get(), p.geometry, nullptr));
    XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c.get(), p.origin, nullptr));
    const auto pid = c.cardinals(p.pid);
    const auto netName = c.bytes(p.netName);
    const auto name = c.bytes(p.name);
    const auto wmClass = c.bytes(p.wmClass);
    const auto state = c.cardinals(p.state);
    const auto desktop = c.cardinals(p.desktop);
    const auto extents = c.cardinals(p.extents);
    const auto type = c.cardinals(p.type);
    // Tested only after all the replies have been taken, so none stays queued in the connection.
    // These three exist for any live window; the properties are optional and have fallbacks.
    if (!attributes || !geometry || !origin)
        return std::nullopt;

    WindowInfo w;
    w.id = p.id;
    w.pid = pid && !pid->empty() ? qint64(pid->front()) : 0;
    if (netName && !netName->isEmpty())
        w.title = QString::fromUtf8(*netName);
    else if (name)
        w.title = QString::fromLatin1(*name);  // STRING is Latin-1 by ICCCM
    if (wmClass) {
        // "instance\0class\0"
        const QList<QByteArray> parts = wmClass->split('\0');
        // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty part, so index 1 is the
        // class.
        if (parts.size() >= 2)
            w.appClass = QString::fromLocal8Bit(parts.at(1));
    }
    w.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    w.frame = w.client;
    if (extents && extents->size() == 4) {
        const auto& e = *extents;  // left, right, top, bottom
        // A client at (100, 100) of 800x600 with extents 1, 1, 30, 1 gives a frame at (99, 70) of
        // 802x631.
        w.frame = w.client.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
    // Whatever is unknown counts as on the desktop, so a window manager that publishes no desktops
    // does not hide every window.
    const bool onDesktop = !desktop || desktop->empty() || desktop->front() == allDesktops || !currentDesktop
                           || desktop->front() == *currentDesktop;
    // Viewable means the window and all its parents are mapped: a window manager unmaps
    // the frame of a window on another desktop and the client of a minimised one.
    w.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !contains(state, c.atom(WmStateHidden)) && onDesktop;
    // The first match wins: a dock that is also marked above or below stays a dock. With no match
    // the layer keeps WindowInfo's default.
    if (contains(type, c.atom(WindowTypeDock)))
        w.layer = WindowList::layerDock;
    else if (contains(type, c.atom(WindowTypeDesktop)) || contains(state, c.atom(WmStateBelow)))
        w.layer = WindowList::layerDesktop;
    else if (contains(state, c.atom(WmStateAbove)))
        w.layer = WindowList::layerAbove;
    return w;
}

std::optional<quint32> currentDesktop(const Connection& c)
{
    const auto d = c.cardinals(c.ask(c.root(), c.atom(CurrentDesktop), XCB_ATOM_CARDINAL, 1));
    if (!d || d->empty())
        return std::nullopt;
    return d->front();
}

}  // namespace

WindowList::WindowList(QByteArray display) : display_(std::move(display)) {}

std::optional<QList<WindowInfo>> WindowList::windows() const
{
    Connection c(display_);
    if (!c)
        return std::nullopt;
    auto ids = c.cardinals(c.ask(c.root(), c.atom(ClientListStacking), XCB_ATOM_WINDOW, 1u << 16));
    if (!ids)  // a window manager without stacking order still gives its mapping order
        ids = c.cardinals(c.ask(c.root(), c.atom(ClientList), XCB_ATOM_WINDOW, 1u << 16));
    // No list at all is a failure, whereas a list that is present but empty gives an empty result.
    if (!ids)
        return std::nullopt;
    const std::optional<quint32> desktop = currentDesktop(c);
    std::vector<Pending> pending;
    pending.reserve(ids->size());
    // The stacking list runs bottom to top; callers want the front first.
    for (auto it = ids->rbegin(); it != ids->rend(); ++it)
        pending.push_back(ask(c, *it));
    QList<WindowInfo> result;
    result.reserve(qsizetype(pending.size()));
    // A window destroyed since the list was read is skipped, so the result can be shorter than the
    // list.
    for (const Pending& p : pending) {
        if (auto w = collect(c, p, desktop))
            result.append(std::move(*w));
    }
    return result;
}

bool WindowList::isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool WindowList::canReadWindowTitles() const
{
    // The Wayland test comes first, so no connection is tried in such a session.
    return !isWaylandSession() && bool(Connection(display_));
}

bool WindowList::isWindowOnScreen(quint32 id) const
{
    Connection c(display_);
    if (!c || id == 0)
        return false;
    const std::optional<quint32> desktop = currentDesktop(c);
    const auto w = collect(c, ask(c, id), desktop);
    return w && w->onScreen;
}

bool WindowList::keepOnAllDesktops(quint32 id) const
{
    Connection c(display_);
    if (!c || id == 0)
        return false;
    // The property is what a window manager reads when it takes the window on;
    // the messages are how it is asked once it has.
    const quint32 all = allDesktops;
    xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, id, c.atom(WmDesktop), XCB_ATOM_CARDINAL, 32, 1, &all);
    const auto send = [&](xcb_atom_t type, std::array<quint32, 5> data) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = id;
        e.type = type;
        std::copy(data.begin(), data.end(), e.data.data32);
        // Sent to the root with the substructure masks, since that is where a window manager
        // listens; e.window names the window meant.
        xcb_send_event(c.get(), 0, c.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    };
    send(c.atom(WmDesktop), {allDesktops, 2, 0, 0, 0});                  // 2: from a pager-like tool
    send(c.atom(WmState), {1, c.atom(WmStateSticky), 0, 2, 0});          // 1: add
    // Appends nothing, so the property stays as set above, but the server still checks the window.
    // Waiting for the answer also means the earlier requests were processed before the connection
    // closes. True therefore says that the window exists, not that the window manager complied.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        c.get(), xcb_change_property_checked(c.get(), XCB_PROP_MODE_APPEND, id, c.atom(WmDesktop), XCB_ATOM_CARDINAL, 32, 0, nullptr)));
    return !error;
}
