#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Keeps what the keyboard reached in sight: once a window is followed, the item
// that takes the keyboard (by Tab or otherwise) is scrolled into view in every
// scrolling list or page that holds it, the nearest first.
//
//     ApplicationWindow { Component.onCompleted: KeyReach.follow(window) }
class KeyReach : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void follow(QQuickWindow* window);
    // Scrolls each Flickable around `item` (ListView, ScrollView's content, …) just enough to show it.
    static void reveal(QQuickItem* item);
};
