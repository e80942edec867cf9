/*
 * Filters the key presses of the page's window before its items get them and turns them into calls
 * on the page, its player or the two callbacks. handle() narrows step by step: an open popup stops
 * everything, chords allowed while typing come next, then the keys that need a free keyboard, and
 * last the plain keys without modifiers. A true result swallows the key press; false lets the
 * window deal with it.
 */
#include "ui/session/commands/PageKeys.h"

#include "player/MediaPlayer.h"
#include "ui/kit/WindowKeys.h"
#include "ui/session/SessionPane.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// The X keycode of the key that types V on a US layout: the physical key counts, not the letter.
constexpr quint32 physicalV = 55;

// Compared by class name through the meta-object, so the overlay's C++ type is not needed here.
bool isOverlay(const QQuickItem* item) { return item->inherits("QQuickOverlay"); }

}  // namespace

PageKeys::PageKeys(SessionPane& page, QObject* parent) : QObject(parent), page_(page) {}

PageKeys::~PageKeys() { remove(); }

void PageKeys::install(QQuickWindow* window)
{
    // The same window again is left alone. Another one, or null, first takes the filter off the
    // old window, so at most one is watched.
    if (window == window_)
        return;
    remove();
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

void PageKeys::remove()
{
    if (window_)
        window_->removeEventFilter(this);
    window_ = nullptr;
}

bool PageKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == window_)
        return handle(static_cast<const QKeyEvent&>(*event), *window_);
    return QObject::eventFilter(watched, event);
}

// Looks for a visible popup item directly inside an overlay that is a child of the content item. A
// closed popup's hidden item does not count.
bool PageKeys::popupOpen(const QQuickWindow& window)
{
    const QQuickItem* content = window.contentItem();
    if (!content)
        return false;
    for (const QQuickItem* child : content->childItems()) {
        if (!isOverlay(child))
            continue;
        const auto items = child->childItems();
        if (std::any_of(items.begin(), items.end(),
                        [](const QQuickItem* i) { return i->isVisible() && i->inherits("QQuickPopupItem"); }))
            return true;
    }
    return false;
}

bool PageKeys::handle(const QKeyEvent& event, QQuickWindow& window)
{
    if (popupOpen(window))
        return false;
    // Drops the other modifier bits, such as the keypad's, so that an arrow from the keypad still
    // counts as a plain key. The comparisons below are exact: Ctrl+Shift+F does not open the find
    // bar.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event.key();

    // Chords that work while typing.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_F) {
        page_.openFind(std::nullopt);
        return true;
    }
    if (page_.find() && key == Qt::Key_G) {
        if (modifiers == Qt::ControlModifier) {
            page_.stepFind(+1);
            return true;
        }
        if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
            page_.stepFind(-1);
            return true;
        }
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_J) {
        page_.setAskFocused(true);
        return true;
    }
    // An unset callback must not be called; the press then goes on to the checks below.
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_C && copyMarkdown)
        return copyMarkdown();

    // A text field, an input method composing, or a control reached with Tab (Space and
    // Return press that button) keeps the plain keys.
    if (!WindowKeys::isFree(&window))
        return false;
    // The transcript's last change taken back, while its offer stands.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Z) {
        if (!page_.undoEdits())
            return false;
        page_.undo();
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    // With a slide open, the plain keys are left to the window.
    if (page_.openSlide())
        return false;

    MediaPlayer& player = *page_.player();
    // Letter or position is enough: on a Dvorak layout both the key that types V and the one at
    // the US V position, which types K there, toggle the video.
    const bool physicalKey = event.nativeScanCode() == physicalV;
    if (key == Qt::Key_V || physicalKey) {
        if (!player.hasVideo() || !toggleVideo)
            return false;
        toggleVideo();
        return true;
    }
    switch (key) {
    case Qt::Key_Space:
        if (!player.available())
            return false;
        player.togglePlay();
        return true;
    case Qt::Key_Escape:
        if (!page_.find())
            return false;
        page_.closeFind();
        return true;
    case Qt::Key_Left:
        if (!player.available())
            return false;
        // Kept at or above the start: from 3 s, 3 - 5 = -2 becomes 0.
        player.seek(std::max(player.clock()->time() - step, 0.0));
        return true;
    case Qt::Key_Right:
        if (!player.available())
            return false;
        // Kept within the media: from 58 s of 60, 58 + 5 = 63 becomes 60.
        player.seek(std::min(player.clock()->time() + step, player.duration()));
        return true;
    default:
        return false;
    }
}
