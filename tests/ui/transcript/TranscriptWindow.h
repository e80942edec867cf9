#pragma once

// The transcript tab's views in a window of their own over the fixture's tab,
// driven by object names with real clicks and keys.

#include "TranscriptFixture.h"

#include "support/FindNamed.h"
#include "ui/kit/Theme.h"
#include "ui/session/commands/PageCommands.h"
#include "ui/session/commands/PageKeys.h"

#include <QAccessible>
#include <QImage>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace transcriptfixture {

class TranscriptWindowFixture : public TranscriptFixture {
protected:
    void TearDown() override
    {
        if (page)
            page->commands()->keys().remove();
        window.reset();
        engine.reset();
        TranscriptFixture::TearDown();
    }

    // The tab (opened when it is not) in a window of this size.
    QQuickWindow& show(int width = 1100, int height = 780)
    {
        if (!tab)
            open();
        QAccessible::setActive(true);  // buttons name themselves by their text
        engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine.get());
        component.setData(R"(
import QtQuick
import QtQuick.Window
import Orlatch.Kit
import Orlatch.Session.Transcript
Window {
    id: w
    required property var tab
    color: Theme.background
    TranscriptTabView { objectName: "tabView"; anchors.fill: parent; tab: w.tab }
}
)",
                          QUrl(QStringLiteral("qrc:/transcript-test.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        window.reset(qobject_cast<QQuickWindow*>(
            component.createWithInitialProperties({{QStringLiteral("tab"), QVariant::fromValue<QObject*>(tab)}})));
        EXPECT_TRUE(window) << component.errorString().toStdString();
        window->resize(width, height);
        window->show();
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 30'000));
        // The page's keys (find, its steps, Escape), as the page installs them in its window.
        page->commands()->keys().install(window.get());
        settled();
        return *window;
    }

    QQuickItem* find(const QString& name) { return qobject_cast<QQuickItem*>(findNamed(window->contentItem(), name)); }
    // The item of that name once it is on screen (lists and loaders build it late).
    QQuickItem* shown(const QString& name)
    {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                item = find(name);
                return item && item->isVisible() && item->width() > 0;
            },
            5000);
        EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
        return item;
    }
    QObject* object(const QString& name) { return findNamed(window->contentItem(), name); }
    // The window as drawn now, into a file (for looking at a failure).
    void picture(const QString& path)
    {
        window->update();
        window->grabWindow().save(path);
    }
    QQuickItem* list() { return find(QStringLiteral("transcript.list")); }
    double contentY() { return list()->property("contentY").toDouble(); }

    // Waits for a frame drawn after everything queued so far.
    void settled()
    {
        settle();
        bool swapped = false;
        const auto c = QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
        window->update();
        (void)QTest::qWaitFor([&] { return swapped; }, 5000);
        QObject::disconnect(c);
        settle();
    }
    // Waits until the list has stopped moving.
    void still()
    {
        double y = contentY();
        int same = 0;
        (void)QTest::qWaitFor(
            [&] {
                settled();
                const double now = contentY();
                same = now == y ? same + 1 : 0;
                y = now;
                return same >= 3;
            },
            5000);
    }

    // Whether the rows show where the list stands: the part of its view between its head and the
    // room under its last row holds rows the list placed there, and they are drawn, band by band.
    // Says where the list stood when they did not.
    ::testing::AssertionResult rowsDrawnInView()
    {
        QQuickItem* l = list();
        if (!l)
            return ::testing::AssertionFailure() << "no list";
        const double top = contentY();
        const double bottom = top + l->height();
        auto* head = l->property("headerItem").value<QQuickItem*>();
        const double rowsFrom = std::max(top, head ? head->y() + head->height() : top);
        auto* foot = l->property("footerItem").value<QQuickItem*>();
        const double rowsTo = std::min(bottom, foot ? foot->y() : bottom);
        const auto where = [&] {
            return "the list at contentY " + std::to_string(top) + " (originY " +
                   std::to_string(l->property("originY").toDouble()) + ", contentHeight " +
                   std::to_string(l->property("contentHeight").toDouble()) + "), its rows from " +
                   std::to_string(rowsFrom);
        };
        if (rowsTo - rowsFrom < 60)
            return ::testing::AssertionSuccess();  // the head or the room under the rows fills the view
        // The list's own rows where the view shows them (rows stand a few pixels apart).
        int index = -1;
        for (double y = rowsFrom + 2; index < 0 && y < std::min(rowsTo, rowsFrom + 120); y += 4)
            QMetaObject::invokeMethod(l, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, l->width() / 2),
                                      Q_ARG(qreal, y));
        QQuickItem* row = nullptr;
        if (index >= 0)
            QMetaObject::invokeMethod(l, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
        if (!row)
            return ::testing::AssertionFailure() << "no row placed at the top of the rows' part of the view: " << where();
        // Drawn: every band of 120 pixels of that part holds something besides the background.
        window->update();
        const QImage image = window->grabWindow();
        const QRectF view = l->mapRectToScene(QRectF(0, 0, l->width(), l->height()));
        const QColor background = window->color();
        const double dpr = image.devicePixelRatio();
        for (double y = rowsFrom - top; y + 120 <= rowsTo - top; y += 120) {
            bool ink = false;
            for (int py = int((view.top() + y) * dpr); !ink && py < int((view.top() + y + 120) * dpr); ++py)
                for (int px = int(view.left() * dpr); px < int((view.right() - 16) * dpr); ++px) {
                    const QColor c = image.pixelColor(px, py);
                    if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                            std::abs(c.blue() - background.blue()) > 60) {
                        ink = true;
                        break;
                    }
                }
            if (!ink)
                return ::testing::AssertionFailure()
                       << "nothing drawn " << y << " to " << y + 120 << " px down the view, with row " << index
                       << " placed at " << row->y() << ": " << where();
        }
        return ::testing::AssertionSuccess();
    }

    QPointF centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
    void click(QQuickItem* item, QPointF local = {-1, -1}, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        const QPointF at = local.x() < 0 ? centreOf(item) : item->mapToScene(local);
        QTest::mouseClick(window.get(), button, Qt::NoModifier, at.toPoint());
        settled();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        settled();
    }
    // Typed key by key; characters off the keyboard as an input method commits them.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(window.get(), char(c.unicode()));
            } else if (QObject* target = window->focusObject()) {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(target, &commit);
            }
        }
        settled();
    }
    // An input method composing `preedit` in the focused field.
    void compose(const QString& preedit)
    {
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(window->focusObject(), &event);
        settled();
    }
    QString focused() const
    {
        const QQuickItem* item = window->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    static QString accessibleName(QQuickItem* item)
    {
        QAccessibleInterface* a = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace transcriptfixture
