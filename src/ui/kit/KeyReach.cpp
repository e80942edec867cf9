/*
 * Listens to a window's focus changes, walks up from the newly focused item and moves the contentY
 * of each Flickable on the way. A property on the window marks it as followed, so a second call
 * adds no second connection.
 */
#include "ui/kit/KeyReach.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

void KeyReach::follow(QQuickWindow* window)
{
    if (!window || window->property("orlatchKeyReach").toBool())
        return;
    window->setProperty("orlatchKeyReach", true);
    QPointer<QQuickWindow> guard(window);
    connect(window, &QQuickWindow::activeFocusItemChanged, window, [guard] {
        if (guard)
            reveal(guard->activeFocusItem());
    });
}

void KeyReach::reveal(QQuickItem* item)
{
    if (!item)
        return;
    constexpr double margin = 8;
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        // Mapped again for each Flickable, since scrolling an inner one has moved the item for the
        // outer ones.
        const QRectF at = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const double top = up->property("contentY").toDouble();
        const double height = up->height();
        const double originY = up->property("originY").toDouble();
        const double contentHeight = up->property("contentHeight").toDouble();
        // An item taller than the view shows its top: at 200 to 400 in a view 100 high, min(308,
        // 192) gives 192.
        double next = top;
        if (at.top() - margin < top)
            next = at.top() - margin;
        else if (at.bottom() + margin > top + height)
            next = std::min(at.bottom() + margin - height, at.top() - margin);
        const double lowest = originY;
        const double highest = std::max(originY, originY + contentHeight - height);
        next = std::clamp(next, lowest, highest);
        if (next != top)
            up->setProperty("contentY", next);
    }
}
