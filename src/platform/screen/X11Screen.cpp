/*
 * Answers questions about an X display over short-lived connections: each free function opens its
 * own, waits for the replies it needs and closes it on return. A failed connection or request
 * becomes an empty, false or null result rather than an exception. KeptWindow is the exception to
 * the short life: it holds its connection as long as the object lives, because the server ties the
 * redirection to the client that asked for it.
 */
#include "platform/screen/X11Screen.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace X11Screen {

namespace {

// xcb hands out replies and errors as malloc'd blocks that the caller must release with free, not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// One connection for one call, with the default screen's root.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;

    explicit Connection(const QByteArray& display)
    {
        int number = 0;
        c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &number);
        // xcb_connect returns an object even on failure, and that too must be disconnected;
        // nulling c then keeps the destructor from doing it twice.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // The display string picks the screen: ":0.1" sets number to 1, so one step reaches the
        // second root. A number past the last screen leaves screen null, and the connection tests
        // false.
        for (int i = 0; i < number && it.rem; ++i)
            xcb_screen_next(&it);
        screen = it.rem ? it.data : nullptr;
    }
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    explicit operator bool() const { return c && screen; }
};

QString atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    Reply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!r)
        return {};
    // The name is not null-terminated, so its length must be passed.
    return QString::fromUtf8(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
}

}  // namespace

bool available(const QByteArray& display)
{
    return bool(Connection(display));
}

std::vector<Monitor> monitors(const QByteArray& display)
{
    std::vector<Monitor> out;
    Connection x(display);
    if (!x)
        return out;
    // The final 1 asks for active monitors only.
    Reply<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(x.c, xcb_randr_get_monitors(x.c, x.screen->root, 1), nullptr));
    if (r) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            Monitor monitor{m->name, atomName(x.c, m->name), QRect(m->x, m->y, m->width, m->height), bool(m->primary)};
            if (monitor.primary)
                out.insert(out.begin(), monitor);
            else
                out.push_back(monitor);
        }
    }
    if (out.empty())
        out.push_back({0, QString(), QRect(0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels), true});
    return out;
}

std::optional<QRect> windowRect(quint32 window, const QByteArray& display)
{
    Connection x(display);
    if (!x)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr));
    if (!g)
        return std::nullopt;
    // Geometry gives x and y relative to the parent, so the window's own (0, 0) is translated to
    // the root instead.
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        x.c, xcb_translate_coordinates(x.c, window, x.screen->root, 0, 0), nullptr));
    if (!t)
        return std::nullopt;
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

struct KeptWindow::Impl {
    Connection x;
    quint32 window = 0;
    bool kept = false;
    explicit Impl(const QByteArray& display) : x(display) {}
};

KeptWindow::KeptWindow(quint32 window, const QByteArray& display) : d(std::make_unique<Impl>(display))
{
    d->window = window;
    if (!d->x)
        return;
    Reply<xcb_composite_query_version_reply_t> v(xcb_composite_query_version_reply(
        d->x.c, xcb_composite_query_version(d->x.c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    if (!v)
        return;
    // Automatic: the server still paints the window on screen; the redirection ends with our connection.
    Reply<xcb_generic_error_t> e(xcb_request_check(
        d->x.c, xcb_composite_redirect_window_checked(d->x.c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    // The checked request waits for the server's verdict; no error means it was accepted.
    d->kept = !e;
}

KeptWindow::~KeptWindow()
{
    if (d->kept)
        xcb_composite_unredirect_window(d->x.c, d->window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // Closing the connection does not send buffered requests, so the unredirect is flushed before
    // Impl is destroyed.
    if (d->x)
        xcb_flush(d->x.c);
}

bool KeptWindow::isKept() const { return d->kept; }

}  // namespace X11Screen
