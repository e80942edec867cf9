#include "ui/kit/WindowKeys.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

QQuickItem* itemOf(QObject* object)
{
    for (; object; object = object->parent())
        if (auto* item = qobject_cast<QQuickItem*>(object))
            return item;
    return nullptr;
}

// A key declared on the window itself, outside any item.
QQuickWindow* windowOf(QObject* object)
{
    for (; object; object = object->parent())
        if (auto* window = qobject_cast<QQuickWindow*>(object))
            return window;
    return nullptr;
}

bool takesText(const QQuickItem* item)
{
    if (item->flags() & QQuickItem::ItemAcceptsInputMethod)
        return true;
    const bool textItem = item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    return textItem && !item->property("readOnly").toBool();
}

}  // namespace

WindowKeys::WindowKeys(QObject* owner) : QObject(owner), owner_(owner)
{
    findWindow();
    // A Shortcut is attached to before it has its parent item: look again once it has one.
    if (!item_)
        QMetaObject::invokeMethod(this, &WindowKeys::findWindow, Qt::QueuedConnection);
}

bool WindowKeys::isFree(const QQuickWindow* window)
{
    const QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
    if (!focus)
        return true;
    if (focus->property("inputMethodComposing").toBool() || takesText(focus))
        return false;
    // A control reached with Tab acts on Return and Space itself.
    return !focus->activeFocusOnTab();
}

void WindowKeys::findWindow()
{
    if (item_ || window_)
        return;
    item_ = itemOf(owner_);
    if (!item_) {
        if (QQuickWindow* window = windowOf(owner_))
            followWindow(window);
        return;
    }
    connect(item_, &QQuickItem::windowChanged, this, &WindowKeys::followWindow);
    // A page kept but not shown (a hidden page, one on its way out) acts on no key.
    connect(item_, &QQuickItem::visibleChanged, this, &WindowKeys::update);
    followWindow(item_->window());
}

void WindowKeys::followWindow(QQuickWindow* window)
{
    disconnect(windowFocus_);
    window_ = window;
    if (window_)
        windowFocus_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this, &WindowKeys::followFocus);
    followFocus();
}

void WindowKeys::followFocus()
{
    disconnect(composing_);
    disconnect(readOnly_);
    focus_ = window_ ? window_->activeFocusItem() : nullptr;
    if (focus_) {
        const QMetaObject* meta = focus_->metaObject();
        if (meta->indexOfSignal("inputMethodComposingChanged()") >= 0)
            composing_ = connect(focus_, SIGNAL(inputMethodComposingChanged()), this, SLOT(update()));
        if (meta->indexOfSignal("readOnlyChanged(bool)") >= 0)
            readOnly_ = connect(focus_, SIGNAL(readOnlyChanged(bool)), this, SLOT(update()));
    }
    update();
}

void WindowKeys::update()
{
    const bool shown = item_ ? item_->isVisible() : window_ != nullptr;
    const bool free = shown && window_ && isFree(window_);
    if (free == free_)
        return;
    free_ = free;
    emit freeChanged();
}
