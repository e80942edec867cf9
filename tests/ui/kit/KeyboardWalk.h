#pragma once

// The keyboard's way through a window, as a person without a pointer takes
// it: Tab from stop to stop until the chain comes round, each stop with what a
// screen reader says of it and whether taking the keyboard changes its picture.

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QStyleHints>
#include <QTest>

#include <vector>

struct TabStop {
    QPointer<QQuickItem> item;
    QString objectName;  // the item's, else its nearest named parent's
    QString name;        // what a screen reader says
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;  // checkable, checked, expandable, expanded, …
    bool showsFocus = false;  // its picture with the keyboard differs from its picture without
};

inline QString nearestName(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    return {};
}

// The stop's picture: the window around the item, a little outside it for a ring.
inline QImage pictureOf(QQuickWindow& window, QQuickItem* item)
{
    window.update();
    const QImage frame = window.grabWindow();
    const qreal ratio = frame.devicePixelRatio();
    const QRectF at = item->mapRectToScene(QRectF(-4, -4, item->width() + 8, item->height() + 8));
    const QRect pixels(QPointF(at.topLeft() * ratio).toPoint(), QPointF(at.bottomRight() * ratio).toPoint());
    return frame.copy(pixels.intersected(frame.rect()));
}

// Tab from the window's present focus until a stop comes again or after `limit` stops.
inline std::vector<TabStop> walkTabChain(QQuickWindow& window, int limit = 150)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);  // a text cursor that does not blink
    QAccessible::setActive(true);  // as with a screen reader running: controls fill in their names and roles
    std::vector<TabStop> stops;
    QImage focused;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QQuickItem* item = window.activeFocusItem();
        if (!stops.empty() && stops.back().item) {
            // The last stop without the keyboard.
            QQuickItem* last = stops.back().item;
            stops.back().showsFocus = pictureOf(window, last) != focused || last == item;
        }
        if (!item)
            break;
        bool seen = false;
        for (const TabStop& s : stops)
            seen = seen || s.item == item;
        if (seen)
            break;
        TabStop stop;
        stop.item = item;
        stop.objectName = nearestName(item);
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item)) {
            stop.name = a->text(QAccessible::Name);
            stop.role = a->role();
            stop.state = a->state();
        }
        focused = pictureOf(window, item);
        stops.push_back(stop);
    }
    return stops;
}

inline QStringList stopNames(const std::vector<TabStop>& stops)
{
    QStringList out;
    for (const TabStop& s : stops)
        out << s.name;
    return out;
}

// The names of a whole round, beginning at `first` (a round may begin anywhere).
inline QStringList roundFrom(const std::vector<TabStop>& stops, const QString& first)
{
    const QStringList names = stopNames(stops);
    const qsizetype at = names.indexOf(first);
    return at < 0 ? names : names.mid(at) + names.first(at);
}

// The stops that lack a name, a role or a focus picture, each as "objectName: what it lacks".
inline QStringList faultyStops(const std::vector<TabStop>& stops)
{
    QStringList out;
    for (const TabStop& s : stops) {
        QStringList lacks;
        if (s.name.trimmed().isEmpty())
            lacks << QStringLiteral("no name");
        if (s.role == QAccessible::NoRole || s.role == QAccessible::Client)
            lacks << QStringLiteral("no role");
        if (!s.showsFocus)
            lacks << QStringLiteral("no focus picture");
        if (!lacks.isEmpty())
            out << s.objectName + QStringLiteral(" «") + s.name + QStringLiteral("»: ") + lacks.join(QStringLiteral(", "));
    }
    return out;
}

// The stop whose accessible name is `name`, or none.
inline const TabStop* stopNamed(const std::vector<TabStop>& stops, const QString& name)
{
    for (const TabStop& s : stops)
        if (s.name == name)
            return &s;
    return nullptr;
}
