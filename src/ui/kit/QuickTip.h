#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// A hover tip for any item: `QuickTip.text: qsTr("…")`. An empty text gives
// no tip. The tip shows while the pointer rests on the item, or when the item
// gets the keyboard focus by Tab, in the window the user works in.
class QuickTip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("QuickTip is an attached property")
    QML_ATTACHED(QuickTip)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit QuickTip(QObject* parent);
    ~QuickTip() override;
    static QuickTip* qmlAttachedProperties(QObject* object) { return new QuickTip(object); }

    QString text() const { return text_; }
    void setText(const QString& text);

    // From the item's hover handler.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void leave();

signals:
    void textChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachHover();

    QString text_;
    QPointer<QObject> hover_;
};
