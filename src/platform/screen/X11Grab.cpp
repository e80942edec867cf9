/*
 * Captures a window or the whole screen from an X server, reading again only where the server
 * reports damage. The constructor connects, checks the pixel format and only then sets up
 * extensions, because each step uses what the one before found. poll() drains the events, gathers
 * the changed area in `pending` and hands it over; read() then fetches those pixels and narrows
 * the area to rows that differ. When our panels are left out, poll() also rebuilds the window
 * stack and the `hidden` region, and read() composes that region from the windows beneath.
 */
#include "platform/screen/X11Grab.h"

#include "platform/media/MediaError.h"
#include "platform/screen/WindowSharing.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// xcb allocates replies and errors with malloc(), so they go back through free() and not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

constexpr int mostRects = 16;  // more damaged rectangles than this are read as their bounding box

MediaError failure(const QString& why) { return MediaError(u"screen capture"_s, why); }

// One window directly below the root, as the window manager stacks it.
struct StackEntry {
    quint32 id = 0;
    QRect rect;  // its inside, in root coordinates
    bool viewable = false;
    // Set for a panel's top window, which may be the window manager's frame around it.
    bool ours = false;
};

}  // namespace

// Connection, server objects and the state carried from one poll() to the next. Three coordinate
// systems meet here: the root's, the drawable's, and the capture rectangle's own, which starts at
// `origin` in the drawable.
struct X11Grab::Impl {
    Options options;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    QRect screenRect;   // the root's, in root coordinates
    quint32 drawable = 0;
    QPoint origin;      // of the capture rectangle in the drawable
    QSize size;
    // Makes the next poll() report the whole rectangle; set again after a resize and when the
    // recorded window is mapped.
    bool first = true;

    // MIT-SHM: the server writes pictures straight into our memory.
    bool useShm = false;
    // The segment id and `shmData` are valid only while `useShm` is true.
    xcb_shm_seg_t segment = 0;
    int shmId = -1;
    std::uint8_t* shmData = nullptr;
    size_t shmSize = 0;
    Reply<xcb_get_image_reply_t> plainReply;  // without MIT-SHM: the last plain read

    // The server assigns each extension its first event number at run time, so poll() compares
    // against these bases.
    quint8 damageEvent = 0;
    quint8 fixesEvent = 0;
    xcb_damage_damage_t damage = 0;
    // A region on the server that receives the damaged area each time the damage is emptied;
    // poll() then fetches its rectangles.
    xcb_xfixes_region_t repaired = 0;
    bool damaged = true;

    bool cursorShapeChanged = true;
    Pointer pointer;
    // The far-off start value matches no real position, so the first look at the pointer counts as
    // a move.
    QPoint pointerAt{-100000, -100000};  // the hot spot, in drawable coordinates
    QImage cursorImage;
    QPoint hotSpot;

    // The screen without our panels.
    bool composing = false;  // Composite redirects the windows: their pictures stay whole under ours
    bool stackDirty = true;
    // The list's counter starts at 0, so this value differs from it at first.
    quint64 sharingSeen = ~0ull;
    std::vector<StackEntry> stack;
    QRegion hidden;  // our panels, in capture coordinates
    // Empty when no background picture is published; compose() then leaves black where no window
    // is.
    std::optional<xcb_pixmap_t> rootPicture;
    // The windows under our panels: their changes there show on no screen, so each tells its own.
    std::vector<std::pair<quint32, xcb_damage_damage_t>> underPanels;

    ~Impl() { close(); }

    void close()
    {
        if (!c)
            return;
        // The detach request needs the connection, so it comes before the disconnect. Clearing `c`
        // afterwards makes a second call do nothing.
        if (useShm) {
            xcb_shm_detach(c, segment);
            shmdt(shmData);
        }
        xcb_disconnect(c);  // the damage object, the region and the redirections go with it
        c = nullptr;
    }

    void connect()
    {
        int number = 0;
        c = xcb_connect(options.display.isEmpty() ? nullptr : options.display.constData(), &number);
        // xcb_connect() returns an object even when it fails, and that object must be released
        // too. `c` is then cleared so that close() does not disconnect it again.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            throw failure(u"no X display"_s);
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // Steps to the screen the display name asks for; the iterator runs out when there are
        // fewer screens than that.
        for (int i = 0; i < number && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            throw failure(u"no X screen"_s);
        root = it.data->root;
        screenRect = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
        drawable = options.window ? options.window : root;
    }

    void checkDepth()
    {
        // No reply means that the server does not know the window.
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr));
        if (!g)
            throw failure(u"the recorded window is gone"_s);
        int bitsPerPixel = 0;
        for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
            if (f.data->depth == g->depth)
                bitsPerPixel = f.data->bits_per_pixel;
        // fetch(), compareCopy() and compose() count four bytes a pixel, so other layouts are
        // refused here.
        if (bitsPerPixel != 32 || g->depth < 24)
            throw failure(u"unsupported pixel format: depth "_s + QString::number(g->depth));
        const QRect bounds(0, 0, g->width, g->height);
        // An empty wish means the whole drawable, and others are cut to it: 400x300 at (1800, 0)
        // on a 1920x1080 screen leaves 120x300.
        const QRect wanted = options.rect.isEmpty() ? bounds : options.rect.intersected(bounds);
        if (wanted.width() < 2 || wanted.height() < 2)
            throw failure(u"nothing to capture"_s);
        origin = wanted.topLeft();
        size = wanted.size();
    }

    void setUpExtensions()
    {
        const auto* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        const auto* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
        if (!fixes || !fixes->present || !damageExt || !damageExt->present)
            throw failure(u"the X server has no DAMAGE or XFIXES extension"_s);
        // Both protocols want the client to announce its version before it uses their other
        // requests.
        Reply<xcb_xfixes_query_version_reply_t> fv(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        Reply<xcb_damage_query_version_reply_t> dv(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        if (!fv || !dv)
            throw failure(u"the X server's DAMAGE or XFIXES extension does not answer"_s);
        fixesEvent = fixes->first_event;
        damageEvent = damageExt->first_event;

        const auto* composite = xcb_get_extension_data(c, &xcb_composite_id);
        const bool hasComposite = composite && composite->present;
        if (hasComposite)
            Reply<xcb_composite_query_version_reply_t>(xcb_composite_query_version_reply(
                c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
        if (options.window) {
            // A window's own picture, also where others cover it; ends with our connection.
            if (hasComposite)
                xcb_composite_redirect_window(c, options.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            // Asks for the window's configure, map and destroy events, from which poll() learns of
            // a new size or the end.
            const quint32 events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, options.window, XCB_CW_EVENT_MASK, &events);
        } else if (options.leaveOutPanels) {
            // Every top window keeps its own picture, so what lies under our panels can be read.
            composing = hasComposite;
            if (composing)
                xcb_composite_redirect_subwindows(c, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            // Reports changes among the root's children, which is how poll() learns that the stack
            // is out of date.
            const quint32 events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
        }

        damage = xcb_generate_id(c);
        // At this level the server sends one notice when the damage goes from empty to not empty.
        // poll() has to empty it, or no further notice comes.
        xcb_damage_create(c, damage, drawable, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        repaired = xcb_generate_id(c);
        xcb_xfixes_create_region(c, repaired, 0, nullptr);
        if (options.cursor)
            xcb_xfixes_select_cursor_input(c, root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);

        const auto* shm = xcb_get_extension_data(c, &xcb_shm_id);
        // Room for the whole rectangle at four bytes a pixel: 1920x1080 needs 8294400 bytes.
        // Without the extension fetch() uses plain reads.
        if (shm && shm->present)
            attachShm(size_t(size.width()) * size_t(size.height()) * 4);
    }

    void attachShm(size_t bytes)
    {
        // The old segment is given up first. If a later step fails, `useShm` stays false and
        // capture goes on with plain reads.
        if (useShm) {
            xcb_shm_detach(c, segment);
            shmdt(shmData);
            useShm = false;
        }
        shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmId < 0)
            return;
        void* at = shmat(shmId, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(shmId, IPC_RMID, nullptr);
            return;
        }
        segment = xcb_generate_id(c);
        // The checked request waits for the server's answer, so the server has attached the
        // segment, or refused it, before it is marked for removal.
        Reply<xcb_generic_error_t> e(xcb_request_check(c, xcb_shm_attach_checked(c, segment, quint32(shmId), 0)));
        // Marked for removal once both sides hold it: nothing is left behind, whatever happens.
        shmctl(shmId, IPC_RMID, nullptr);
        if (e) {
            shmdt(at);
            return;  // a remote display: plain reads
        }
        shmData = static_cast<std::uint8_t*>(at);
        shmSize = bytes;
        useShm = true;
    }

    // The pixels of `r` (in `from`'s coordinates): a pointer and its stride, valid until the next fetch.
    const std::uint8_t* fetch(quint32 from, const QRect& r, int& stride)
    {
        // A pixel takes 32 bits, so rows follow each other without padding.
        stride = r.width() * 4;
        if (useShm && size_t(r.width()) * size_t(r.height()) * 4 <= shmSize) {
            // Waiting for the reply matters even though the pixels are not in it: only then has
            // the server finished writing them to the shared memory. They start at offset 0 each
            // time, so the caller must copy them before fetching again.
            Reply<xcb_shm_get_image_reply_t> got(xcb_shm_get_image_reply(
                c, xcb_shm_get_image(c, from, qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height()),
                                     ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                nullptr));
            return got ? shmData : nullptr;
        }
        plainReply.reset(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, from, qint16(r.x()), qint16(r.y()), quint16(r.width()),
                             quint16(r.height()), ~0u),
            nullptr));
        // A reply shorter than the rectangle is refused, so callers do not read past its end.
        if (!plainReply || xcb_get_image_data_length(plainReply.get()) < r.width() * r.height() * 4)
            return nullptr;
        return xcb_get_image_data(plainReply.get());
    }

    // Copies the rows of `r` that differ into `into`; the part that changed.
    static QRect compareCopy(const QRect& r, const std::uint8_t* data, int stride, QImage& into)
    {
        // The result is a band of full width from the first to the last differing row. If rows 3
        // and 7 of a rectangle at y 10 differ, it starts at y 13 and is 5 high, though the rows
        // between were equal.
        int top = -1;
        int bottom = -1;
        const size_t bytes = size_t(r.width()) * 4;
        for (int row = 0; row < r.height(); ++row) {
            std::uint8_t* to = into.scanLine(r.y() + row) + size_t(r.x()) * 4;
            const std::uint8_t* from = data + size_t(row) * size_t(stride);
            if (std::memcmp(to, from, bytes) == 0)
                continue;
            std::memcpy(to, from, bytes);
            if (top < 0)
                top = row;
            bottom = row;
        }
        return top < 0 ? QRect() : QRect(r.x(), r.y() + top, r.width(), bottom - top + 1);
    }

    void rebuildStack()
    {
        stackDirty = false;
        // The number is read before the list. A change between the two calls then leaves an older
        // number here and causes one more rebuild; the other order could miss the change.
        sharingSeen = WindowSharing::generation();
        const std::vector<quint32> leftOut = WindowSharing::leftOut();
        QRegion now;
        stack.clear();
        // With nothing to leave out the stack stays empty, and the end of this method clears
        // `hidden` and has the uncovered area read again.
        if (!leftOut.empty()) {
            // Our panels' top windows below the root (the window manager frames them).
            std::vector<quint32> ourTops;
            for (quint32 w : leftOut) {
                // Climbs from the panel to its ancestor directly below the root, at most eight
                // levels. A window that is already gone gives no reply and is passed over.
                for (int depth = 0; depth < 8 && w; ++depth) {
                    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
                    if (!t)
                        break;
                    if (t->parent == root) {
                        ourTops.push_back(w);
                        break;
                    }
                    w = t->parent;
                }
            }
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                const int count = xcb_query_tree_children_length(tree.get());
                std::vector<xcb_get_window_attributes_cookie_t> attributes;
                std::vector<xcb_get_geometry_cookie_t> geometries;
                // The questions for all windows are sent before the first answer is awaited, so a
                // long list does not cost a round trip for each window.
                for (int i = 0; i < count; ++i) {
                    attributes.push_back(xcb_get_window_attributes(c, children[i]));
                    geometries.push_back(xcb_get_geometry(c, children[i]));
                }
                for (int i = 0; i < count; ++i) {
                    Reply<xcb_get_window_attributes_reply_t> a(
                        xcb_get_window_attributes_reply(c, attributes[size_t(i)], nullptr));
                    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[size_t(i)], nullptr));
                    // A window may go between the listing and these replies, and an input-only
                    // window has no pixels to paint.
                    if (!a || !g || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                        continue;
                    StackEntry e;
                    e.id = children[i];
                    // X gives the outer corner, border included: x 100 with a border of 2 puts the
                    // inside at 102.
                    e.rect = QRect(g->x + g->border_width, g->y + g->border_width, g->width, g->height);
                    e.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
                    e.ours = std::find(ourTops.begin(), ourTops.end(), e.id) != ourTops.end();
                    // The server lists children from bottom to top, and compose() depends on that
                    // order when it paints.
                    stack.push_back(e);
                    if (e.viewable && e.ours)
                        now += e.rect.translated(-origin).intersected(QRect(QPoint(0, 0), size));
                }
            }
            readRootPicture();
        }
        watchUnder(now);
        if (now != hidden) {
            // Both areas are needed. When a panel moves from columns 0-99 to 50-149, the part it
            // left is read from the screen again and the part it now covers is composed.
            pending += now.united(hidden);
            hidden = now;
        }
    }

    // Keeps one damage object for each visible foreign window that meets a panel. Objects already
    // there are moved over to `keep`, so what remains in `underPanels` after the loop is no longer
    // needed and is destroyed.
    void watchUnder(const QRegion& panels)
    {
        std::vector<std::pair<quint32, xcb_damage_damage_t>> keep;
        for (const StackEntry& e : stack) {
            if (!e.viewable || e.ours || !panels.intersects(e.rect.translated(-origin)))
                continue;
            const auto had = std::find_if(underPanels.begin(), underPanels.end(),
                                          [&](const auto& w) { return w.first == e.id; });
            if (had != underPanels.end()) {
                keep.push_back(*had);
                underPanels.erase(had);
                continue;
            }
            const xcb_damage_damage_t made = xcb_generate_id(c);
            xcb_damage_create(c, made, e.id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            keep.emplace_back(e.id, made);
        }
        for (const auto& [window, left] : underPanels)
            xcb_damage_destroy(c, left);  // an error when the window went first, which nobody waits for
        underPanels = std::move(keep);
    }

    // A window under our panels changed: what of it lies under them is read again.
    void underPanelChanged(quint32 window, xcb_damage_damage_t damageObject)
    {
        // Empties the damage so that the next change is reported again. The exact area is not
        // asked for; the window's whole overlap with the panels is read, and compareCopy() finds
        // what differs.
        xcb_damage_subtract(c, damageObject, XCB_NONE, XCB_NONE);
        for (const StackEntry& e : stack)
            if (e.id == window)
                pending += hidden.intersected(e.rect.translated(-origin));
    }

    void readRootPicture()
    {
        // Where no window is, the desktop's background: the picture a background setter leaves on the root.
        rootPicture.reset();
        static const char name[] = "_XROOTPMAP_ID";
        // The 1 asks for the atom only if it exists. No atom means that no program has set such a
        // property on this server.
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr));
        if (!atom || !atom->atom)
            return;
        Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        // A pixmap id is one 32-bit value; a property that is missing or empty does not pass the
        // length test.
        if (p && xcb_get_property_value_length(p.get()) == 4)
            rootPicture = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(p.get()));
    }

    // The screen over `r` as it would be without our panels: the background, then each
    // other window's own picture, bottom to top.
    QRect compose(const QRect& r, QImage& into)
    {
        // Painting goes to a scratch image first, so compareCopy() sees the finished picture.
        // Painting straight into `into` would report lower windows that are covered again a moment
        // later.
        QImage scratch(r.size(), QImage::Format_RGB32);
        scratch.fill(Qt::black);
        const QRect onRoot = r.translated(origin);
        // `part` is in root coordinates and `fromOrigin` is the source's corner there. With
        // `origin` (100, 50), an area at (10, 10) lies at (110, 60) on the root; in a window whose
        // inside starts at (80, 40) it is fetched from (30, 20).
        const auto paint = [&](quint32 from, const QRect& part, const QPoint& fromOrigin) {
            int stride = 0;
            const std::uint8_t* data = fetch(from, part.translated(-fromOrigin), stride);
            // A source that can't be read is passed over, and what was painted below it stays.
            if (!data)
                return;
            for (int row = 0; row < part.height(); ++row)
                std::memcpy(scratch.scanLine(part.y() - onRoot.y() + row) + size_t(part.x() - onRoot.x()) * 4,
                            data + size_t(row) * size_t(stride), size_t(part.width()) * 4);
        };
        if (rootPicture)
            paint(*rootPicture, onRoot.intersected(screenRect), QPoint(0, 0));
        for (const StackEntry& e : stack) {
            if (!e.viewable || e.ours)
                continue;
            const QRect part = onRoot.intersected(e.rect).intersected(screenRect);
            if (!part.isEmpty())
                paint(e.id, part, e.rect.topLeft());
        }
        return compareCopy(r, scratch.constBits(), int(scratch.bytesPerLine()), into);
    }

    void readPointer(Changes& changes)
    {
        if (!options.cursor)
            return;
        // The picture is fetched only after a cursor notice, while the position is asked for in
        // each poll.
        if (cursorShapeChanged) {
            cursorShapeChanged = false;
            Reply<xcb_xfixes_get_cursor_image_reply_t> r(
                xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
            if (r && r->width > 0 && r->height > 0) {
                QImage image(r->width, r->height, QImage::Format_ARGB32_Premultiplied);
                const quint32* pixels = xcb_xfixes_get_cursor_image_cursor_image(r.get());
                for (int y = 0; y < r->height; ++y)
                    std::memcpy(image.scanLine(y), pixels + size_t(y) * r->width, size_t(r->width) * 4);
                cursorImage = image;
                hotSpot = QPoint(r->xhot, r->yhot);
            } else {
                cursorImage = QImage();
            }
            pointerAt = QPoint(-100000, -100000);  // drawn again below
        }
        Reply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, xcb_query_pointer(c, drawable), nullptr));
        if (!p)
            return;
        // A pointer on another X screen gets the far-off position, which takes it out of the
        // capture below.
        const QPoint at = p->same_screen ? QPoint(p->win_x, p->win_y) : QPoint(-100000, -100000);
        // Neither moved nor changed its shape: nothing to draw again.
        if (at == pointerAt)
            return;
        pointerAt = at;
        const QRect before = pointer.rect();
        pointer.image = cursorImage;
        // The hot spot is what the server reports; the picture's corner lies before it. At (500,
        // 300) with hot spot (4, 4) and `origin` (100, 50) the corner is (396, 246).
        pointer.at = at - hotSpot - origin;
        const QRect bounds(QPoint(0, 0), size);
        // Outside the capture the image is nulled, so rect() is empty and only the old place is
        // reported for redrawing.
        if (!pointer.rect().intersects(bounds))
            pointer.image = QImage();
        changes.cursor += before.intersected(bounds);
        changes.cursor += pointer.rect().intersected(bounds);
    }

    // The part of `r` (capture coordinates of a window) that lies on the screen.
    QRect onScreen(const QRect& r)
    {
        // Asks where the window's corner lies on the root now, since it may have moved since the
        // last read.
        Reply<xcb_translate_coordinates_reply_t> t(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, drawable, root, 0, 0), nullptr));
        if (!t)
            return {};
        const QPoint at(t->dst_x, t->dst_y);
        // Shifts to root coordinates, cuts, and shifts back. For an 800x600 window at (-200, 100)
        // on a 1920x1080 screen, with `origin` (0, 0), this leaves 600x600 at (200, 0).
        return r.translated(origin + at).intersected(screenRect).translated(-origin - at);
    }

    void resize(int width, int height)
    {
        QRect bounds(0, 0, width, height);
        const QRect wanted = options.rect.isEmpty() ? bounds : options.rect.intersected(bounds);
        // A configure event also comes when the window only moved; the rectangle is then the same
        // and nothing is read again. A size below 2 pixels keeps the previous rectangle.
        if (wanted.width() < 2 || wanted.height() < 2 || wanted == QRect(origin, size))
            return;
        origin = wanted.topLeft();
        size = wanted.size();
        // Only a larger picture needs a new segment; a smaller one uses part of the old.
        if (useShm && size_t(size.width()) * size_t(size.height()) * 4 > shmSize)
            attachShm(size_t(size.width()) * size_t(size.height()) * 4);
        resized = true;
    }

    // Filled by panel changes, by damage and by a full read; poll() hands it over and leaves it
    // empty.
    QRegion pending;  // to read, from events seen before the next poll
    bool resized = false;
    // Stays set once the recorded window is destroyed, so later polls report it too.
    bool gone = false;
};

// If a step throws, destroying `d` closes the connection. The final flush sends requests that wait
// in xcb's buffer without a reply to push them out.
X11Grab::X11Grab(const Options& options) : d(std::make_unique<Impl>())
{
    d->options = options;
    d->connect();
    d->checkDepth();
    d->setUpExtensions();
    xcb_flush(d->c);
}

X11Grab::~X11Grab() = default;

QSize X11Grab::size() const { return d->size; }

const X11Grab::Pointer& X11Grab::pointer() const { return d->pointer; }

X11Grab::Changes X11Grab::poll()
{
    Changes changes;
    Impl& s = *d;
    // On a broken connection the requests below would get no replies, so the end is reported at
    // once.
    if (xcb_connection_has_error(s.c)) {
        changes.gone = true;
        return changes;
    }
    // Does not block: it takes the events that are there and stops at the first null.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(s.c)) {
        const Reply<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client; without it the type can be
        // compared.
        const quint8 type = event->response_type & 0x7f;
        if (type == s.damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(raw);
            // One event type serves both kinds of damage object: the capture's own, and those on
            // windows under our panels.
            if (e->damage == s.damage)
                s.damaged = true;
            else
                s.underPanelChanged(e->drawable, e->damage);
        } else if (type == s.fixesEvent + XCB_XFIXES_CURSOR_NOTIFY) {
            s.cursorShapeChanged = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(raw);
            // Only the recorded window's size concerns the capture; another window's configure
            // event means that the stack may have changed.
            if (s.options.window && e->window == s.options.window)
                s.resize(e->width, e->height);
            else
                s.stackDirty = true;
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(raw);
            if (s.options.window && e->window == s.options.window)
                s.gone = true;
            s.stackDirty = true;
        } else if (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY || type == XCB_CREATE_NOTIFY
                   || type == XCB_REPARENT_NOTIFY || type == XCB_CIRCULATE_NOTIFY || type == XCB_GRAVITY_NOTIFY) {
            s.stackDirty = true;
            if (s.options.window && type == XCB_MAP_NOTIFY)
                s.first = true;  // shown again: all of its picture is there to read
        }
    }
    // Taken after the events, since resize() may have changed the size while they were handled.
    const QRect bounds(QPoint(0, 0), s.size);
    if (std::exchange(s.resized, false)) {
        changes.resized = true;
        s.first = true;
    }
    if (s.first) {
        s.first = false;
        // A full read also collects the damage so far, so that older changes are not reported
        // again later.
        s.damaged = true;
        s.pending = bounds;
    }
    if (s.damaged) {
        s.damaged = false;
        // What changed, and the damage emptied: the next change sends a new notice.
        xcb_damage_subtract(s.c, s.damage, XCB_NONE, s.repaired);
        Reply<xcb_xfixes_fetch_region_reply_t> r(
            xcb_xfixes_fetch_region_reply(s.c, xcb_xfixes_fetch_region(s.c, s.repaired), nullptr));
        if (r) {
            const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(r.get());
            const int n = xcb_xfixes_fetch_region_rectangles_length(r.get());
            QRegion damaged;
            // Damage comes in the drawable's coordinates; subtracting `origin` turns it into the
            // capture's.
            for (int i = 0; i < n; ++i)
                damaged += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).translated(-s.origin);
            s.pending += damaged.intersected(bounds);
        }
    }
    // The counter catches a change of the list that brought no X event. The rebuild comes before
    // `pending` is handed over, so areas a panel uncovered or covered go out with this poll, and
    // read() splits them by the new `hidden`.
    if (!s.options.window && s.options.leaveOutPanels
        && (s.stackDirty || s.sharingSeen != WindowSharing::generation()))
        s.rebuildStack();
    s.readPointer(changes);
    // Tested again, because the requests above may be the first to notice a lost connection.
    if (s.gone || xcb_connection_has_error(s.c))
        changes.gone = true;
    changes.picture = std::exchange(s.pending, QRegion());
    return changes;
}

QRegion X11Grab::read(const QRegion& region, QImage& into)
{
    Impl& s = *d;
    QRegion changed;
    // Splits the area: outside the panels the drawable is read directly, and under them the
    // picture is composed.
    const QRegion plain = s.hidden.isEmpty() ? region : region.subtracted(s.hidden);
    const QRegion covered = s.hidden.isEmpty() ? QRegion() : region.intersected(s.hidden);
    const auto rectsOf = [](const QRegion& r) {
        // Each rectangle costs a request and a wait for its reply, so 17 or more are read as one
        // box around them.
        std::vector<QRect> out(r.begin(), r.end());
        if (out.size() > size_t(mostRects))
            out = {r.boundingRect()};
        return out;
    };
    for (const QRect& r : rectsOf(plain)) {
        int stride = 0;
        if (const std::uint8_t* data = s.fetch(s.drawable, r.translated(s.origin), stride)) {
            changed += Impl::compareCopy(r, data, stride, into);
        } else if (s.options.window) {
            // X reads only what lies on the screen: a window pushed partly off it is read where it shows.
            const QRect shown = s.onScreen(r);
            // Tried again only when the visible part is smaller than `r`; the same rectangle has
            // just failed.
            if (!shown.isEmpty() && shown != r)
                if (const std::uint8_t* part = s.fetch(s.drawable, shown.translated(s.origin), stride))
                    changed += Impl::compareCopy(shown, part, stride, into);
        }
    }
    for (const QRect& r : rectsOf(covered)) {
        // Without Composite the covered part keeps what it showed before our panel came.
        if (s.composing)
            changed += s.compose(r, into);
    }
    return changed;
}

// One picture without the pointer. Panels are not left out here, so `hidden` stays empty and
// read() works without a poll() before it.
QImage X11Grab::still(const Options& options)
{
    try {
        Options o = options;
        o.cursor = false;
        o.leaveOutPanels = false;
        X11Grab grab(o);
        QImage image(grab.size(), QImage::Format_RGB32);
        // Parts that can't be read, such as those off the screen, stay black.
        image.fill(Qt::black);
        grab.read(QRect(QPoint(0, 0), grab.size()), image);
        return image;
    } catch (const MediaError&) {
        // The caller gets a null image in place of the error, for instance when there is no
        // display or the window is gone.
        return {};
    }
}
