#include "ui/kit/FramePacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>


namespace {
// A held request is made again after this long even if no frame came to an end (a window
// hidden while its frame was drawn), so that a window never stays without its next frame.
constexpr int heldAtMostMs = 100;
const char* const pacingProperty = "_orlatchFramePacing";
}  // namespace

// One window's pacing: whether its render thread is drawing a frame, and a request held meanwhile.
class FramePacing::Window : public QObject {
public:
    explicit Window(QQuickWindow* window) : QObject(window), window_(window)
    {
        // On the render thread: from the start of a frame's drawing to its swap.
        connect(window, &QQuickWindow::beforeRendering, this, [this] { drawing_ = true; }, Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                drawing_ = false;
                QMetaObject::invokeMethod(this, &Window::askAgain, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        fallback_.setSingleShot(true);
        fallback_.setInterval(heldAtMostMs);
        connect(&fallback_, &QTimer::timeout, this, [this] {
            drawing_ = false;
            askAgain();
        });
    }

    // Whether the window's update request is to wait for the frame being drawn.
    bool hold()
    {
        if (!drawing_)
            return false;
        held_ = true;
        if (!fallback_.isActive())
            fallback_.start();
        return true;
    }

private:
    void askAgain()
    {
        if (!held_)
            return;
        held_ = false;
        fallback_.stop();
        if (window_)
            window_->requestUpdate();
    }

    QPointer<QQuickWindow> window_;
    std::atomic<bool> drawing_ = false;
    bool held_ = false;
    QTimer fallback_;
};

void FramePacing::install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<FramePacing*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* pacing = new FramePacing(app);
    app->installEventFilter(pacing);
}

FramePacing::Window* FramePacing::paced(QQuickWindow* window)
{
    if (auto* known = window->property(pacingProperty).value<QObject*>())
        return static_cast<Window*>(known);
    auto* made = new Window(window);
    window->setProperty(pacingProperty, QVariant::fromValue<QObject*>(made));
    return made;
}

bool FramePacing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return false;
    auto* window = qobject_cast<QQuickWindow*>(watched);
    return window && paced(window)->hold();
}
