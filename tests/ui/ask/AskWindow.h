#pragma once

// The main window with its real views on the ask route, over the ask fixture's
// model, driven by object names with real clicks and keys.

#include "AskFixture.h"

#include "support/FindNamed.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"

#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace askfixture {

// Every item under `root` whose name is `name`.
inline void allNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    if (root->objectName() == name)
        out.append(root);
    for (QQuickItem* child : root->childItems())
        allNamed(child, name, out);
}

class AskWindowFixture : public AskFixture {
protected:
    void TearDown() override
    {
        engine.reset();
        view_.reset();
        AskFixture::TearDown();
    }

    // The main window on the ask route, `width` × `height`.
    QQuickWindow& open(AppModel& m, int width = 1280, int height = 800)
    {
        view_ = std::make_unique<MainViewModel>(m, settings(), alert);
        view_->setSearchModel(searchModel.get());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                      {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view_.get()))}});
        engine->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        EXPECT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        EXPECT_TRUE(window);
        window->resize(width, height);
        m.setRoute(Route::askAll());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 30'000));
        EXPECT_TRUE(shown(u"askAll"_s));
        return *window;
    }

    AskAllPane& page() { return *view_->askPane(); }

    QQuickItem* find(const QString& name) { return qobject_cast<QQuickItem*>(findNamed(window->contentItem(), name)); }
    QQuickItem* find(QQuickItem* under, const QString& name) { return qobject_cast<QQuickItem*>(findNamed(under, name)); }

    // The item of that name once it is on screen (lists and loaders build it late).
    QQuickItem* shown(const QString& name, QQuickItem* under = nullptr)
    {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                item = qobject_cast<QQuickItem*>(findNamed(under ? under : window->contentItem(), name));
                return item && item->isVisible() && item->width() > 0;
            },
            5000);
        EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
        return item;
    }

    // A click at the item's centre once it has come to rest.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        reveal(item);
        const auto centreOf = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        QPointF centre = centreOf();
        int still = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QPointF now = centreOf();
                still = now == centre ? still + 1 : 0;
                centre = now;
                return still >= 3;
            },
            30'000));
        QTest::mouseClick(window, button, Qt::NoModifier, centre.toPoint());
    }
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton) { click(shown(name), button); }

    // Scrolls the page's list until the item's rectangle `area` (all of it when
    // empty) is inside its view; items outside the list stay as they are.
    void reveal(QQuickItem* item, QRectF area = {})
    {
        ASSERT_TRUE(item);
        auto* list = find(u"ask.list"_s);
        if (!list || !list->isAncestorOf(item))
            return;
        if (area.isEmpty())
            area = QRectF(0, 0, item->width(), item->height());
        const QRectF at = item->mapRectToItem(list, area);
        if (at.top() >= 0 && at.bottom() <= list->height())
            return;
        const double contentY = list->property("contentY").toDouble();
        const double most = std::max(0.0, list->property("contentHeight").toDouble() - list->height()
                                              + list->property("originY").toDouble());
        list->setProperty("contentY", std::clamp(contentY + at.top() - 40, list->property("originY").toDouble(),
                                                 std::max(most, list->property("originY").toDouble())));
        QCoreApplication::processEvents();
    }

    // Text arriving from the input method as committed text.
    void type(QQuickItem* field, const QString& text)
    {
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(window->activeFocusItem(), &commit);
    }

    // The text views of a Markdown view, in order.
    QList<QQuickItem*> textViews(QQuickItem* markdown)
    {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->inherits("QQuickTextEdit"))
                out.append(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(markdown);
        return out;
    }

    static QString plainText(QQuickItem* edit)
    {
        QString text;
        QMetaObject::invokeMethod(edit, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                  Q_ARG(int, edit->property("length").toInt()));
        return text;
    }

    // Clicks the link whose shown text is `label` inside the Markdown view; false when there is none.
    bool clickLink(QQuickItem* markdown, const QString& label)
    {
        for (QQuickItem* edit : textViews(markdown)) {
            const qsizetype at = plainText(edit).indexOf(label);
            if (at < 0)
                continue;
            QRectF rect;
            QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, int(at + 1)));
            reveal(edit, rect.adjusted(-2, 0, 2, 0));
            const QPointF point = edit->mapToScene(rect.center());
            // The text view takes a link it shows under the pointer.
            QTest::mouseMove(window, point.toPoint());
            if (!QTest::qWaitFor([&] { return !edit->property("hoveredLink").toString().isEmpty(); }, 5000))
                return false;
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
            return true;
        }
        return false;
    }

    MainCommands commands{[] {}};
    std::unique_ptr<MainViewModel> view_;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace askfixture
