/*
 * Builds the settings view from QML once this item is complete, over a SettingsPane made just
 * before it, and keeps the view at this item's size. The host owns both and deletes them itself.
 */
#include "ui/settings/SettingsHost.h"

#include "core/AppLog.h"
#include "ui/settings/SettingsPane.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

SettingsHost::SettingsHost(QQuickItem* parent) : QQuickItem(parent) {}

SettingsHost::~SettingsHost()
{
    delete page_;  // the view before the model it binds to
    delete pane_;
}

QObject* SettingsHost::paneObject() const { return pane_; }

void SettingsHost::componentComplete()
{
    QQuickItem::componentComplete();
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    pane_ = new SettingsPane(SettingsServices::standard());
    QQmlComponent component(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Settings/SettingsPane.qml"_s));
    // Passed as an initial property so that the view's first bindings already find the pane.
    QObject* made = component.createWithInitialProperties({{u"pane"_s, QVariant::fromValue<QObject*>(pane_)}});
    auto* item = qobject_cast<QQuickItem*>(made);
    // Also catches a root object that is not an item; deleting a null one does nothing.
    if (!item) {
        AppLog::error(u"the settings page could not be made: "_s + component.errorString());
        delete made;
        return;
    }
    // This sets only the visual parent, not the QObject owner, hence the delete in the destructor.
    item->setParentItem(this);
    item->setSize(size());
    page_ = item;
    emit shownChanged();
}

void SettingsHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Sizes that arrive before the view exists are picked up by componentComplete().
    if (page_)
        page_->setSize(newGeometry.size());
}
