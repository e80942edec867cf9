#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// Whether a window-wide key without Ctrl (Return, Space, Escape, a letter) may
// act: only while the page that has the key is on screen, no text field of the
// window has the keyboard, no input method is composing there, and no control
// reached with Tab has it (that control acts on Return and Space itself). Any
// object in a window's tree reads it:
//
//     Shortcut { sequences: ["Return", "Enter"]; enabled: WindowKeys.free && page.canStart; … }
//
// A page's key is best a PageKey (PageKey.qml), which is that Shortcut with a `when`.
// `free` follows the page's visibility, the window's focus item and its composing
// state as they change.
class WindowKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowKeys is an attached property")
    QML_ATTACHED(WindowKeys)
    Q_PROPERTY(bool free READ free NOTIFY freeChanged)

public:
    explicit WindowKeys(QObject* owner);
    static WindowKeys* qmlAttachedProperties(QObject* object) { return new WindowKeys(object); }

    bool free() const { return free_; }

    // The rule itself: a focus item that takes typed text, is composing or is a Tab stop holds the keys.
    static bool isFree(const QQuickWindow* window);

signals:
    void freeChanged();

private slots:
    void update();

private:
    void findWindow();
    void followWindow(QQuickWindow* window);
    void followFocus();

    QObject* owner_;
    QPointer<QQuickItem> item_;  // the page the key belongs to; none for a key of the window itself
    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> focus_;
    QMetaObject::Connection windowFocus_;
    QMetaObject::Connection composing_;
    QMetaObject::Connection readOnly_;
    bool free_ = true;
};
