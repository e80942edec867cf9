/*
 * Runs one tip window shared by the QuickTip anchors. hover() makes an anchor current and either
 * calls show() at once or starts the delay timer, whose timeout shows whichever anchor is current
 * by then. show() creates the window on first use, fills and places it, and sets up an application
 * event filter and a watch on the host window's active state, which end the tip early. hide()
 * undoes both and keeps the window for the next tip.
 */
#include "ui/kit/TipCenter.h"

#include "ui/kit/QuickTip.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double gap = 6;
constexpr double edge = 4;

}  // namespace

QPointF tipPosition(const QRectF& anchor, const QSizeF& size, const QRectF& visible)
{
    // Above the anchor if it fits: top 100 and tip height 24 give y = 70. With top 20 and bottom
    // 40, y would be -10 on a screen starting at 0, so it goes below, at 46.
    double y = anchor.top() - gap - size.height();
    if (y < visible.top())
        y = anchor.bottom() + gap;
    double x = anchor.center().x() - size.width() / 2;
    if (x <= visible.left() + edge)
        x = visible.left() + edge;
    // The right edge is applied last and so wins when the tip is wider than the area: width 120 in
    // 0..100 gives 4, then -24.
    if (visible.right() - size.width() - edge < x)
        x = visible.right() - size.width() - edge;
    return {std::round(x), std::round(y)};
}

TipCenter& TipCenter::shared()
{
    // Parented to qApp, so the application object must exist before the first call.
    static TipCenter* center = new TipCenter;
    return *center;
}

TipCenter::TipCenter() : QObject(qApp)
{
    pending_.setSingleShot(true);
    pending_.setInterval(showDelayMs);
    connect(&pending_, &QTimer::timeout, this, [this] {
        if (current_)
            show(current_);
    });
    // The window goes while the platform it lives on is still there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // hide() first drops the filter and the watch; then the window goes before the engine its
        // QML runs in.
        hide();
        window_.reset();
        engine_.reset();
    });
}

TipCenter::~TipCenter()
{
    window_.reset();
    engine_.reset();
}

bool TipCenter::isShowing() const { return window_ && window_->isVisible(); }

void TipCenter::hover(QuickTip* anchor)
{
    if (!anchor || anchor->text().isEmpty())
        return;
    pending_.stop();
    current_ = anchor;
    // Moving on from a tip that is up, or was hidden less than followMs ago, skips the delay.
    if (isShowing() || (lastHidden_.isValid() && lastHidden_.elapsed() < followMs)) {
        show(anchor);
        return;
    }
    pending_.start();
}

void TipCenter::dismiss(QuickTip* anchor)
{
    // A late leave from the previous anchor must not close the tip of the one now hovered.
    if (!anchor || current_ != anchor)
        return;
    pending_.stop();
    current_ = nullptr;
    hide();
}

void TipCenter::textChanged(QuickTip* anchor)
{
    // A tip still waiting needs nothing here, since show() reads the text when the timer fires.
    if (current_ != anchor || !isShowing())
        return;
    if (anchor->text().isEmpty())
        hide();
    else
        show(anchor);
}

QQuickWindow* TipCenter::ensureWindow(QuickTip* anchor)
{
    if (window_)
        return window_.get();
    Q_UNUSED(anchor);
    // An engine of its own: the tip outlives any one view's engine.
    if (!engine_)
        engine_ = std::make_unique<QQmlEngine>();
    QQmlComponent component(engine_.get(), QUrl(u"qrc:/qt-project.org/imports/Orlatch/Kit/TipWindow.qml"_s));
    QObject* made = component.create();
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("tip window: %s", qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // A tool tip of its own: above the app, no focus, clicks fall through to what lies below.
    window->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                     | Qt::WindowDoesNotAcceptFocus);
    window_.reset(window);
    return window;
}

void TipCenter::show(QuickTip* anchor)
{
    if (!anchor || anchor->text().isEmpty())
        return;
    auto* item = qobject_cast<QQuickItem*>(anchor->parent());
    QQuickWindow* host = item ? item->window() : nullptr;
    // Tips are for the window the user works in.
    if (!host || !host->isVisible() || !host->isActive() || !item->isVisible())
        return;
    QQuickWindow* window = ensureWindow(anchor);
    if (!window)
        return;
    // Set before the size is read, so that a size bound to the text is current.
    window->setProperty("text", anchor->text());
    const QSizeF size(window->width(), window->height());
    const QRectF a(item->mapToGlobal(QPointF(0, 0)), QSizeF(item->width(), item->height()));

    // Used only when there is no screen at all: wide enough that the edges hardly matter.
    QRectF visible = a.adjusted(-2000, -2000, 2000, 2000);
    const QScreen* screen = nullptr;
    for (const QScreen* s : QGuiApplication::screens())
        if (QRectF(s->geometry()).intersects(a)) {
            screen = s;
            break;
        }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        visible = screen->availableGeometry();

    window->setPosition(tipPosition(a, size, visible).toPoint());
    if (!window->isVisible())
        window->show();
    // Drops the watch on the previous host, which may be another window.
    disconnect(windowWatch_);
    windowWatch_ = connect(host, &QWindow::activeChanged, this, [this, host] {
        if (!host->isActive() && current_) {
            pending_.stop();
            current_ = nullptr;
            hide();
        }
    });
    if (!monitoring_) {
        qApp->installEventFilter(this);
        monitoring_ = true;
    }
}

void TipCenter::hide()
{
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
    disconnect(windowWatch_);
    // The follow-on period starts only if a tip was really up, not when a waiting one is
    // cancelled.
    if (isShowing()) {
        window_->hide();
        lastHidden_.start();
    }
}

bool TipCenter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // A window sees the event first, then its items: close once, and let the event go on.
        if (watched->isWindowType()) {
            pending_.stop();
            current_ = nullptr;
            hide();
        }
        break;
    default:
        break;
    }
    return false;
}
