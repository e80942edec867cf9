/*
 * Puts plain X11 windows on a given display and runs openbox there, so tests can work with windows
 * that a real window manager has framed. A TestWindow sets its properties on creation, is mapped
 * separately, and counts as framed once it has a new parent, is viewable and appears in the root's
 * client list. That list is read over a separate connection by isManaged, which the window's
 * destructor and the manager's start-up check also use. After starting a WindowManager, call
 * waitUntilManaging before relying on it, because a running process may not be managing windows
 * yet.
 */
#include "TestWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

struct TestWindow::Impl {
    QByteArray display;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    // Set once mapping has been requested. The destructor waits for the manager only then, since
    // an unmapped window was not handed to it.
    bool mapped = false;

    xcb_atom_t atom(const char* name) const
    {
        // The zero argument asks the server to create a missing atom. This costs a round trip, and
        // the reply belongs to the caller and must be freed; a failed reply gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    // Where the window is: right below the root or in a frame, and whether it shows.
    struct Place {
        // Stays false when the connection or either query fails, so callers must test it before
        // trusting the other two fields.
        bool known = false;
        bool besideRoot = true;
        quint8 mapState = XCB_MAP_STATE_UNMAPPED;
    };
    Place place() const
    {
        Place at;
        if (!c || xcb_connection_has_error(c) || window == XCB_WINDOW_NONE)
            return at;
        // Both requests are sent before the first reply is awaited, so the pair costs one round
        // trip instead of two.
        const auto treeCookie = xcb_query_tree(c, window);
        const auto attributesCookie = xcb_get_window_attributes(c, window);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, treeCookie, nullptr);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
        if (tree && attributes) {
            at.known = true;
            // A reparenting manager moves the window into its frame, so a parent other than the
            // root means that it has been framed.
            at.besideRoot = tree->parent == tree->root;
            at.mapState = attributes->map_state;
        }
        std::free(tree);
        std::free(attributes);
        return at;
    }
    // The count is in items of the given format, not in bytes: one 32-bit pid is a count of 1,
    // while text in format 8 counts its bytes.
    void set(const char* property, xcb_atom_t type, int format, const void* data, uint32_t count) const
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(property), type, uint8_t(format), count, data);
    }
};

TestWindow::TestWindow(const QByteArray& display, const Options& o) : d(std::make_unique<Impl>())
{
    int screenNumber = 0;
    d->display = display;
    d->c = xcb_connect(display.constData(), &screenNumber);
    // A failed xcb_connect still returns a connection object that must be disconnected, so it is
    // kept for the destructor. The window stays XCB_WINDOW_NONE and isValid reports false.
    if (xcb_connection_has_error(d->c))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data;
    d->window = xcb_generate_id(d->c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(d->c, XCB_COPY_FROM_PARENT, d->window, screen->root, int16_t(o.geometry.x()),
                      int16_t(o.geometry.y()), uint16_t(o.geometry.width()), uint16_t(o.geometry.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    // The position is the program's wish: without it openbox places the window itself.
    const uint32_t hints[18] = {1 | 4 | 8};  // USPosition | PPosition | PSize
    xcb_change_property(d->c, XCB_PROP_MODE_REPLACE, d->window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
    // WM_CLASS holds two strings, instance then class, each ended by a NUL. For "Foo" that is
    // "foo", NUL, "Foo", NUL: 8 bytes, with both terminators in the count.
    const QByteArray wmClass = o.appClass.toLatin1().toLower() + '\0' + o.appClass.toLatin1() + '\0';
    d->set("WM_CLASS", XCB_ATOM_STRING, 8, wmClass.constData(), uint32_t(wmClass.size()));
    if (o.pid > 0) {
        const uint32_t pid = uint32_t(o.pid);
        d->set("_NET_WM_PID", XCB_ATOM_CARDINAL, 32, &pid, 1);
    }
    if (o.dock) {
        const xcb_atom_t dock = d->atom("_NET_WM_WINDOW_TYPE_DOCK");
        d->set("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32, &dock, 1);
    }
    // Type and state are written directly because the window is not mapped yet, so the manager
    // finds them when it takes the window over.
    if (o.above) {
        const xcb_atom_t above = d->atom("_NET_WM_STATE_ABOVE");
        d->set("_NET_WM_STATE", XCB_ATOM_ATOM, 32, &above, 1);
    }
    // Also flushes the connection, which sends the creation and property requests queued above.
    setTitle(o.title);
}

namespace {
// Declared early for the destructor and isFramed; the definition is further down in the same
// unnamed namespace.
bool isManaged(const QByteArray& display, quint32 id);
}  // namespace

TestWindow::~TestWindow()
{
    if (!d->c)
        return;
    if (d->window != XCB_WINDOW_NONE && !xcb_connection_has_error(d->c)) {
        // A later window may get this id once the connection closes: the manager must have
        // let this one go first, or its clean-up lands on the new window.
        xcb_destroy_window(d->c, d->window);
        xcb_flush(d->c);
        const QDeadlineTimer deadline(5'000);
        // The connection stays open during the wait so that the id remains taken. The five-second
        // limit keeps a hanging manager from blocking the destructor for good.
        while (d->mapped && isManaged(d->display, d->window) && !deadline.hasExpired())
            QThread::msleep(10);
    }
    xcb_disconnect(d->c);
}

bool TestWindow::isValid() const
{
    return d->c && !xcb_connection_has_error(d->c) && d->window != XCB_WINDOW_NONE;
}

quint32 TestWindow::id() const { return d->window; }

void TestWindow::map()
{
    d->mapped = true;
    xcb_map_window(d->c, d->window);
    xcb_flush(d->c);
}

bool TestWindow::isFramed() const
{
    // Viewable: the window and its frame are mapped.
    const Impl::Place at = d->place();
    return at.known && !at.besideRoot && at.mapState == XCB_MAP_STATE_VIEWABLE && isManaged(d->display, d->window);
}

// Maps the window and polls until it is framed, returning false on an invalid window or when the
// time runs out. A stalled window is examined every two seconds, so a limit below 2000 ms leaves
// no room for a second map request.
bool TestWindow::mapFramed(int milliseconds)
{
    if (!isValid())
        return false;
    map();
    const QDeadlineTimer deadline(milliseconds);
    QDeadlineTimer again(2'000);
    while (!isFramed()) {
        if (deadline.hasExpired())
            return false;
        if (again.hasExpired()) {
            // Still unmapped beside the root and unlisted: openbox drops the map requests that come
            // while it starts (its first windows it finds by itself, the ones mapped before it ran).
            const Impl::Place at = d->place();
            if (at.known && at.besideRoot && at.mapState == XCB_MAP_STATE_UNMAPPED && !isManaged(d->display, d->window))
                map();
            again.setRemainingTime(2'000);
        }
        // Keeps Qt's event loop turning while this thread waits for the manager.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

void TestWindow::setTitle(const QString& title)
{
    const QByteArray utf8 = title.toUtf8();
    d->set("_NET_WM_NAME", d->atom("UTF8_STRING"), 8, utf8.constData(), uint32_t(utf8.size()));
    // WM_NAME is the older property in Latin-1, which cannot hold characters outside that set;
    // _NET_WM_NAME above carries the full title in UTF-8.
    const QByteArray latin1 = title.toLatin1();
    d->set("WM_NAME", XCB_ATOM_STRING, 8, latin1.constData(), uint32_t(latin1.size()));
    xcb_flush(d->c);
}

WindowManager::WindowManager(const QByteArray& display) : display_(display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display));
    // The changed DISPLAY goes to the child process alone; the test program's own environment is
    // untouched.
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(u"openbox"_s, {u"--sm-disable"_s});
    process_.waitForStarted(10'000);
}

WindowManager::~WindowManager()
{
    if (process_.state() != QProcess::NotRunning) {
        // Ask openbox to quit first and kill it only after ten seconds, waiting again so that the
        // process has ended before the QProcess member is destroyed.
        process_.terminate();
        if (!process_.waitForFinished(10'000)) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }
}

namespace {

// Whether the window manager lists that window among its clients.
bool isManaged(const QByteArray& display, quint32 id)
{
    int screenNumber = 0;
    // A fresh connection per call means that only the display name is needed, so this also works
    // for a window whose own connection is busy or gone.
    xcb_connection_t* c = xcb_connect(display.constData(), &screenNumber);
    bool found = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char* name = "_NET_CLIENT_LIST";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (atom) {
            // The length is in 32-bit units, so up to 4096 window ids are read. If the property
            // does not exist the reply has format 0, which the next check rejects.
            xcb_get_property_reply_t* list = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            if (list && list->format == 32) {
                const auto* ids = static_cast<const quint32*>(xcb_get_property_value(list));
                // The length is in bytes and an id takes four, so 12 bytes are three windows.
                const int n = xcb_get_property_value_length(list) / 4;
                found = std::find(ids, ids + n, id) != ids + n;
            }
            std::free(list);
            std::free(atom);
        }
    }
    xcb_disconnect(c);
    return found;
}

}  // namespace

// Proves that the manager works by mapping small probe windows until one shows up in the client
// list. A probe gets one second and is then followed by a new one, because a map request sent
// while openbox starts can be lost. The deadline is checked between probes, so a limit of 500 ms
// can take about a second. It gives up early if the process ends or a probe cannot connect.
bool WindowManager::waitUntilManaging(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && isRunning()) {
        // Probes are stored in probes_ and outlive this call, so an unanswered one stays on the
        // display while the next is tried.
        probes_.push_back(std::make_unique<TestWindow>(display_, TestWindow::Options{.title = u"probe"_s,
                                                                                      .geometry = {0, 0, 10, 10}}));
        TestWindow& probe = *probes_.back();
        if (!probe.isValid())
            return false;
        probe.map();
        const QDeadlineTimer one(1'000);
        while (!one.hasExpired()) {
            if (isManaged(display_, probe.id()))
                return true;
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    }
    return false;
}
