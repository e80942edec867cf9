#include "ui/vocabulary/VocabularyHost.h"

#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "ui/vocabulary/VocabularyPane.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

VocabularyHost::VocabularyHost(QQuickItem* parent) : QQuickItem(parent) {}

VocabularyHost::~VocabularyHost() { tearDown(); }

void VocabularyHost::componentComplete()
{
    QQuickItem::componentComplete();
    build();
}

void VocabularyHost::build()
{
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    pane_ = new VocabularyPane(AppModel::shared());
    QQmlComponent component(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Vocabulary/VocabularyPane.qml"_s));
    // The page goes into this item before it is complete: its file dialogs look for
    // the window they open in when they complete, and without one they never open.
    QObject* made = component.beginCreate(engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(made);
    if (made) {
        if (item) {
            component.setInitialProperties(item, {{u"pane"_s, QVariant::fromValue(pane_)}});
            item->setParentItem(this);
        }
        component.completeCreate();
    }
    if (!item || component.isError()) {
        AppLog::error(u"the vocabulary page could not be made: "_s + component.errorString());
        delete made;
        delete pane_;
        pane_ = nullptr;
        return;
    }
    item->setSize(size());
    page_ = item;
    emit shownChanged();
}

void VocabularyHost::tearDown()
{
    const bool had = page_ != nullptr;
    delete page_;  // the view before the model it binds to
    delete pane_;
    pane_ = nullptr;
    if (had)
        emit shownChanged();
}

void VocabularyHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (page_)
        page_->setSize(newGeometry.size());
}
