/*
 * Builds a QQuickWindow from QML text and finds items in it by objectName, so a test can create a
 * scene and then reach its parts.
 */
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

#include "support/Testing.h"

// A window made from QML text that imports the kit; none (with the failure recorded) when it cannot be made.
inline std::unique_ptr<QQuickWindow> kitWindow(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Orlatch.Kit\n" + qml, QUrl(QStringLiteral("qrc:/test.qml")));
    std::unique_ptr<QObject> made(component.create());
    EXPECT_TRUE(made) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    // Ownership moves only when the root is a window. Any other root stays with made, which
    // deletes it on return.
    if (window)
        made.release();
    return std::unique_ptr<QQuickWindow>(window);
}

// Depth-first, testing an item before its children, so the first match wins among duplicates; item
// must not be null.
inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

inline QQuickItem* findItem(QQuickWindow& window, const QString& name) { return findItem(window.contentItem(), name); }
