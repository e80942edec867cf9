#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickItem;

// The one owner of the keys that press a control: Space, Return and Enter act
// once per press, however many handlers of its own an instance adds, because
// the kit takes these keys before the item and its Keys see them. A button
// (T.AbstractButton) is clicked as by the pointer, a checkable one turned over
// first; any other item hears `pressed()`. An instance answers `onClicked`
// (or the control's own signal), never the keys.
//
//     T.AbstractButton { PressKeys.enabled: true }
//     MouseArea { PressKeys.enabled: true; PressKeys.onPressed: area.activated() }
class PressKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PressKeys is an attached property")
    QML_ATTACHED(PressKeys)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit PressKeys(QObject* owner);
    static PressKeys* qmlAttachedProperties(QObject* object) { return new PressKeys(object); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Whether the event is one of the three keys, unmodified but for the keypad.
    static bool isPressKey(const QKeyEvent* event);

signals:
    void enabledChanged();
    void pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press();

    QPointer<QQuickItem> item_;
    bool enabled_ = false;
};
