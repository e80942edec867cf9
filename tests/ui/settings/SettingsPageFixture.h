#pragma once

// The settings pane's views loaded in a window of the test's own and driven by
// mouse and keys on their object names, over the fixture's owners.

#include "SettingsFixture.h"

#include "support/CanaryViews.h"

#include "ui/kit/Theme.h"
#include "ui/settings/AISettingsPage.h"
#include "ui/settings/ProfileEditor.h"
#include "ui/settings/SettingsPane.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <optional>

namespace settingstest {

using namespace Qt::StringLiterals;

class SettingsPageTest : public SettingsFixture {
protected:
    SettingsPageTest() { engine_.setNetworkAccessManagerFactory(&requests_); }

    // The pane over `with` (the fixture's owners unless given), shown in a window of width × height.
    QQuickItem* open(std::optional<SettingsServices> with = std::nullopt, int height = 760, int width = 1000)
    {
        pane_ = std::make_unique<SettingsPane>(with ? *with : services());
        QQmlComponent component(&engine_, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Settings/SettingsPane.qml"_s));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(width, height);
        window_->setColor(Theme::instance()->background());
        // Made inside the window, as the main window makes it: its dialogs find their window.
        page_.reset(qobject_cast<QQuickItem*>(component.beginCreate(engine_.rootContext())));
        EXPECT_TRUE(page_) << component.errorString().toStdString();
        if (!page_)
            return nullptr;
        component.setInitialProperties(page_.get(), {{u"pane"_s, QVariant::fromValue<QObject*>(pane_.get())}});
        page_->setParentItem(window_->contentItem());
        page_->setSize(window_->size());
        component.completeCreate();
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
        window_->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get(), 30'000));
        return page_.get();
    }
    void close()
    {
        page_.reset();
        window_.reset();
        pane_.reset();
        waitFor([] { return true; }, 0);
    }
    void TearDown() override { close(); }

    AISettingsPage* ai() { return pane_ ? qobject_cast<AISettingsPage*>(pane_->pageModel()) : nullptr; }
    ProfileEditor* editor() { return ai() ? ai()->editor() : nullptr; }

    // The first shown item of that name, in the page or in a popup over it.
    QQuickItem* item(const QString& name)
    {
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && at->isVisible())
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        QQuickItem* root = window_->contentItem();
        return find(root->parentItem() ? root->parentItem() : root);
    }
    // A popup of that name while it is open (a popup is no item of its own).
    QObject* popup(const QString& name)
    {
        for (QObject* o : page_ ? page_->findChildren<QObject*>(name) : QList<QObject*>())
            if (o->property("opened").toBool())
                return o;
        return nullptr;
    }
    QObject* awaitPopup(const QString& name)
    {
        QObject* found = nullptr;
        waitFor([&] { return (found = popup(name)) != nullptr; }, 5000);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QQuickItem* await(const QString& name)
    {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = item(name)) != nullptr; }, 5000);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Scrolled into view, then clicked in its middle.
    void click(QQuickItem* at)
    {
        ASSERT_TRUE(at);
        reveal(at);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window_.get(), 5000));
        const QPoint centre = at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint();
        QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void click(const QString& name) { click(await(name)); }
    void reveal(QQuickItem* at, double above = 40, bool toTop = false)
    {
        QQuickItem* scroller = item(u"settings.scroll"_s);
        if (!scroller || !scroller->isAncestorOf(at))
            return;
        const double y = at->mapToItem(scroller, QPointF(0, 0)).y();
        const double contentY = scroller->property("contentY").toDouble();
        const double maxY = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
        if (toTop || y < 0 || y + at->height() > scroller->height())
            scroller->setProperty("contentY", std::clamp(contentY + y - above, 0.0, maxY));
    }
    // Replaces the field's text as typed, a character at a time.
    void type(const QString& field, const QString& text)
    {
        QQuickItem* at = await(field);
        ASSERT_TRUE(at);
        click(at);
        at->forceActiveFocus();
        QTest::keyClick(window_.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window_.get(), Qt::Key_Backspace);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window_.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QString text(const QString& name)
    {
        QQuickItem* at = await(name);
        return at ? at->property("text").toString() : QString();
    }
    QString testAndWait()
    {
        click(u"editor.test"_s);
        EXPECT_TRUE(editor() && (editor()->testing() || editor()->hasTestResult()));
        EXPECT_TRUE(waitFor([&] { return editor() && !editor()->testing() && editor()->hasTestResult(); }));
        return text(u"editor.testResult"_s);
    }

    canaries::RequestLog requests_;  // before the engine, which it outlives
    QQmlEngine engine_;
    std::unique_ptr<SettingsPane> pane_;
    std::unique_ptr<QQuickItem> page_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace settingstest
