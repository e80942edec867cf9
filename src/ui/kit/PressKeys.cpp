#include "ui/kit/PressKeys.h"

#include <QJSValue>
#include <QKeyEvent>
#include <QQuickItem>

PressKeys::PressKeys(QObject* owner) : QObject(owner), item_(qobject_cast<QQuickItem*>(owner)) {}

void PressKeys::setEnabled(bool enabled)
{
    if (enabled == enabled_ || !item_)
        return;
    enabled_ = enabled;
    if (enabled_)
        item_->installEventFilter(this);
    else
        item_->removeEventFilter(this);
    emit enabledChanged();
}

bool PressKeys::isPressKey(const QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool PressKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != item_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isPressKey(key) || !item_->isEnabled())
        return false;
    // The focused control's key: no window-wide shortcut takes it from it.
    event->accept();
    if (type == QEvent::ShortcutOverride)
        return false;
    // Neither the item nor any Keys handler of an instance sees the key; its release neither.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        press();
    return true;
}

void PressKeys::press()
{
    QQuickItem* item = item_;
    if (!item->inherits("QQuickAbstractButton")) {
        emit pressed();
        return;
    }
    // As a click by the pointer: a checkable button goes to its next state first (a check
    // box's own `nextCheckState`, a tristate one's third state; a checked button of an
    // exclusive group stays), then it is clicked.
    if (item->property("checkable").toBool()) {
        const bool was = item->property("checked").toBool();
        const auto next = item->property("nextCheckState").value<QJSValue>();
        if (next.isCallable())
            item->setProperty("checkState", next.call().toInt());
        else if (item->property("tristate").toBool())
            item->setProperty("checkState", (item->property("checkState").toInt() + 1) % 3);
        else if (!(was && item->property("autoExclusive").toBool()))
            QMetaObject::invokeMethod(item, "toggle");
        if (item->property("checked").toBool() != was)
            QMetaObject::invokeMethod(item, "toggled");
    }
    QMetaObject::invokeMethod(item, "clicked");
}
