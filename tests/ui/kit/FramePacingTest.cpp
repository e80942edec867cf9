#include "ui/kit/FramePacing.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>

#include "support/Testing.h"

namespace {

// Counts the update requests that reach a window past the application's filters.
struct Reached : QObject {
    int requests = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++requests;
        return false;
    }
};

void ask(QQuickWindow& window)
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

}  // namespace

// The render thread's two moments of a frame are the window's own signals, given here by the
// test: its drawing begun (beforeRendering) and the frame on screen (frameSwapped).
TEST(FramePacing, ANewFrameWaitsForTheLastToBeOnScreen)
{
    FramePacing::install();
    QQuickWindow window;
    window.create();
    Reached reached;
    window.installEventFilter(&reached);

    ask(window);
    EXPECT_EQ(reached.requests, 1) << "no frame being drawn: the request goes through";

    emit window.beforeRendering();
    ask(window);
    ask(window);
    EXPECT_EQ(reached.requests, 1) << "held while the last frame is drawn";
    emit window.frameSwapped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.requests == 2; }, 30'000)) << "asked again, once";
    QTest::qWait(50);
    EXPECT_EQ(reached.requests, 2);

    // A frame that never comes to its end (a window hidden while it drew) holds its request only a moment.
    emit window.beforeRendering();
    ask(window);
    EXPECT_EQ(reached.requests, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reached.requests == 3; }, 30'000));
    ask(window);
    EXPECT_EQ(reached.requests, 4) << "and the window is not taken for drawing after it";
}
