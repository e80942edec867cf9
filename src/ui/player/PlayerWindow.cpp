#include "ui/player/PlayerWindow.h"

#include "base/Settings.h"
#include "base/ShownNames.h"
#include "core/AppLog.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

const QString PlayerWindow::pinnedKey = u"playerWindowPinned"_s;
const QString PlayerWindow::frameKey = u"NSWindow Frame KestPlayerWindow"_s;

namespace {

constexpr QSize defaultSize(960, 540);
constexpr QSize minimumSize(360, 220);

std::optional<QRect> storedFrame()
{
    const auto value = Settings::standard().value(PlayerWindow::frameKey);
    if (!value || !value->isArray())
        return std::nullopt;
    const QJsonArray a = value->toArray();
    if (a.size() != 4)
        return std::nullopt;
    const QRect frame(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    if (frame.width() < minimumSize.width() || frame.height() < minimumSize.height())
        return std::nullopt;
    // A frame left on a screen that is gone is not used.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return frame;
    return std::nullopt;
}

}  // namespace

PlayerWindow::PlayerWindow(QQmlEngine& engine, MediaPlayer& player, std::vector<SubtitleCue> cues,
                           const QString& title, OnClose onClose, QObject* parent)
    : QObject(parent), player_(player), onClose_(std::move(onClose))
{
    state_ = new PlayerWindowState(*player.clock(), std::move(cues),
                                   Settings::standard().boolValue(pinnedKey, false), this);
    view_ = new PlayerWindowView(player, *state_, this);
    QQmlComponent component(&engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Player/PlayerWindowView.qml"_s));
    QObject* made = component.createWithInitialProperties({{u"view"_s, QVariant::fromValue(view_)}});
    window_ = qobject_cast<QQuickWindow*>(made);
    if (!window_) {
        AppLog::error(u"player window could not be made: "_s + component.errorString());
        delete made;
        closed_ = true;
        return;
    }
    window_->setTitle(ShownNames::alone(title));  // a recording's title: the desktop draws it as it comes
    window_->setColor(Qt::black);
    window_->setMinimumSize(minimumSize);
    QRect frame(QPoint(0, 0), defaultSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    if (const auto stored = storedFrame())
        frame = *stored;
    window_->setGeometry(frame);
    window_->installEventFilter(this);
    connect(window_, &QWindow::windowStateChanged, this, &PlayerWindow::windowStateChanged);
    connect(window_, &QQuickWindow::frameSwapped, this, [this] {
        if (!window_ || !window_->isExposed())
            return;
        if (window_->windowStates() & Qt::WindowFullScreen)
            fullOnScreen_ = true;
        if (fullScreenOnceShown_) {
            fullScreenOnceShown_ = false;
            if (!(window_->windowStates() & Qt::WindowFullScreen))
                toggleFullScreen();
        }
    });
    QPointer<PlayerWindow> self(this);
    state_->onToggleFullScreen = [self] {
        if (self)
            self->toggleFullScreen();
    };
    state_->onTogglePinned = [self] {
        if (self)
            self->setPinned(!self->state_->pinned());
    };
    // The stored choice takes effect; it is written only when the user pins or unpins.
    window_->setFlag(Qt::WindowStaysOnTopHint, state_->pinned());
}

PlayerWindow::~PlayerWindow()
{
    if (window_) {
        window_->removeEventFilter(this);
        delete window_.data();
    }
}

void PlayerWindow::show(bool fullScreen)
{
    if (!window_ || closed_)
        return;
    bringToFront();
    if (!fullScreen)
        return;
    closesOnExitFullScreen_ = true;
    if (window_->windowStates() & Qt::WindowFullScreen)
        return;  // already in full screen: it stays, now armed
    // Once it is on screen: asked before, a window manager may map it in the
    // normal state after all and report that as leaving full screen.
    if (window_->isExposed())
        toggleFullScreen();
    else
        fullScreenOnceShown_ = true;
}

void PlayerWindow::bringToFront()
{
    if (!window_ || closed_)
        return;
    if (!window_->isVisible())
        window_->show();
    window_->raise();
    window_->requestActivate();
}

void PlayerWindow::close()
{
    if (!window_ || closed_)
        return;
    closingByPage_ = true;
    window_->close();  // the normal path: the close event below
}

void PlayerWindow::setPinned(bool pinned)
{
    state_->setPinned(pinned);
    Settings::standard().set(pinnedKey, pinned);
    if (window_)
        window_->setFlag(Qt::WindowStaysOnTopHint, pinned);
}

void PlayerWindow::toggleFullScreen()
{
    if (!window_)
        return;
    if (window_->windowStates() & Qt::WindowFullScreen)
        window_->showNormal();
    else
        window_->showFullScreen();
}

void PlayerWindow::windowStateChanged(Qt::WindowStates states)
{
    const bool full = states & Qt::WindowFullScreen;
    if (full == state_->fullScreen())
        return;
    state_->setFullScreen(full);
    if (full && window_->isExposed())
        fullOnScreen_ = true;
    // Only a full screen that was on screen counts as left.
    const bool left = !full && fullOnScreen_;
    if (!full)
        fullOnScreen_ = false;
    if (left && closesOnExitFullScreen_) {
        backInline_ = true;
        window_->close();
    }
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Where the window manager put it, once it is on screen: a frame the user never moved is not kept.
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && !placed_
        && !(window_->windowStates() & Qt::WindowFullScreen))
        placed_ = window_->geometry();
    if (watched == window_ && event->type() == QEvent::Close && !closed_) {
        const bool byUser = !closingByPage_ && !backInline_;
        finishClose(byUser);
    }
    return QObject::eventFilter(watched, event);
}

void PlayerWindow::finishClose(bool byUser)
{
    closed_ = true;
    saveFrameIfMoved();
    if (onClose_)
        onClose_(Closed{backInline_, byUser});
    emit closed();
}

void PlayerWindow::saveFrameIfMoved()
{
    if (!window_ || !placed_ || state_->fullScreen())
        return;
    const QRect frame = window_->geometry();
    if (frame == *placed_)
        return;  // where it was put: nothing the user chose
    Settings::standard().set(frameKey, QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()});
}
