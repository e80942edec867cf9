#pragma once

// What the onboarding tests share: a private home, a window for QML views
// found by object name, a recorder whose phase the test sets.

#include "base/Settings.h"
#include "services/Recorder.h"
#include "support/Await.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/Testing.h"

#include <atomic>
#include <functional>
#include <memory>

namespace onboardingtest {

inline bool waitFor(const std::function<bool()>& condition, int ms = 20'000)
{
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // what went with deleteLater()
        return condition();
    }, std::chrono::milliseconds(ms));
}

// A recorder that is in whatever phase the test says.
class PhaseRecorder : public Recorder {
public:
    Phase phase() const override { return phase_; }
    void setPhase(Phase phase)
    {
        phase_ = phase;
        emit phaseChanged();
    }

private:
    Phase phase_ = Phase::idle;
};

// One QML view in a window of its own, shown and active.
class ViewWindow {
public:
    ViewWindow(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties, QSize size)
    {
        QQmlComponent component(&engine, url);
        make(component, properties, size);
    }
    // A view written in the test: `qml` is the file's text.
    ViewWindow(QQmlEngine& engine, const QByteArray& qml, const QVariantMap& properties, QSize size)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("file:///onboarding-test/View.qml")));
        make(component, properties, size);
    }
    ~ViewWindow()
    {
        root_.reset();
        window_.reset();
    }

    void make(QQmlComponent& component, const QVariantMap& properties, QSize size)
    {
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        root_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        EXPECT_TRUE(root_) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(size);
        if (root_) {
            root_->setParentItem(window_->contentItem());
            root_->setSize(size);
        }
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
        window_->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get(), 30'000));
    }

    QQuickWindow& window() { return *window_; }
    QQuickItem* root() { return root_.get(); }

    // The first shown item of that name.
    QQuickItem* item(const QString& name, bool shownOnly = true)
    {
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && (!shownOnly || at->isVisible()))
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        return find(window_->contentItem());
    }
    QQuickItem* await(const QString& name, int ms = 30'000)
    {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = item(name)) != nullptr; }, ms);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    void click(QQuickItem* at)
    {
        ASSERT_TRUE(at);
        const QPoint centre = at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint();
        QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void click(const QString& name) { click(await(name)); }
    void clickAt(QPoint point) { QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, point); }
    void key(Qt::Key key) { QTest::keyClick(window_.get(), key); }
    // Two frames drawn, however long a busy machine takes: what follows the frames has followed.
    void frames()
    {
        std::atomic<int> swapped = 0;  // counted on the render thread
        const auto counting = QObject::connect(window_.get(), &QQuickWindow::frameSwapped, window_.get(),
                                               [&swapped] { ++swapped; }, Qt::DirectConnection);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                window_->update();
                return swapped >= 2;
            },
            30'000))
            << "no frames drawn";
        QObject::disconnect(counting);
    }
    QImage grab() { return window_->grabWindow(); }

private:
    std::unique_ptr<QQuickItem> root_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace onboardingtest
