#include "ui/kit/QuickTip.h"

#include "ui/kit/TipCenter.h"

#include <QFocusEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

QuickTip::QuickTip(QObject* parent) : QObject(parent)
{
    auto* item = qobject_cast<QQuickItem*>(parent);
    if (!item)
        return;
    item->installEventFilter(this);
    // An item that leaves its window or the screen takes its tip with it.
    connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) {
        if (!w)
            TipCenter::shared().dismiss(this);
    });
    connect(item, &QQuickItem::visibleChanged, this, [this, item] {
        if (!item->isVisible())
            TipCenter::shared().dismiss(this);
    });
}

QuickTip::~QuickTip()
{
    TipCenter::shared().dismiss(this);
}

void QuickTip::attachHover()
{
    auto* item = qobject_cast<QQuickItem*>(parent());
    QQmlEngine* engine = item ? qmlEngine(item) : nullptr;
    if (!engine || hover_)
        return;
    QQmlComponent component(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Kit/TipHover.qml"_s));
    QObject* handler = component.beginCreate(qmlContext(item));
    if (!handler) {
        qWarning("tip hover: %s", qPrintable(component.errorString()));
        return;
    }
    handler->setProperty("tip", QVariant::fromValue<QObject*>(this));
    handler->setParent(item);
    // A pointer handler belongs to the item it is a child of.
    QQmlListReference handlers(item, "data");
    handlers.append(handler);
    component.completeCreate();
    hover_ = handler;
}

void QuickTip::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // The pointer is watched only on items that have a tip; the engine knows the item once
    // its creation is under way.
    if (!hover_ && !text_.isEmpty())
        QTimer::singleShot(0, this, &QuickTip::attachHover);
    emit textChanged();
    TipCenter::shared().textChanged(this);
}

void QuickTip::enter() { TipCenter::shared().hover(this); }

void QuickTip::leave() { TipCenter::shared().dismiss(this); }

bool QuickTip::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            enter();
    } else if (event->type() == QEvent::FocusOut) {
        leave();
    }
    return false;
}
