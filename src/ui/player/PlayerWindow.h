#pragma once

#include "library/Subtitles.h"
#include "ui/player/PlayerTypes.h"
#include "ui/player/PlayerWindowState.h"
#include "ui/player/PlayerWindowView.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QQmlEngine;
#include <QQuickWindow>

// A free-standing window that shows the page's MediaPlayer: the video with its
// subtitles at any size, pinned above other windows or in full screen, with
// controls that hide while it plays. It owns no playback. The page keeps one,
// brings it forward from its video button, and closes it when it leaves; the
// window tells the page, once, how it closed.
class PlayerWindow : public QObject {
    Q_OBJECT

public:
    struct Closed {
        bool backInline = false;  // shown straight into full screen, closed by leaving it: the video returns to the page
        bool byUser = false;      // the user closed it (not the page): only then may the page remember a choice
    };
    using OnClose = std::function<void(Closed)>;

    static const QString pinnedKey;  // "playerWindowPinned"
    static const QString frameKey;   // the window frame the user left: [x, y, width, height]

    // Built, not shown. `title` names the window once; a later rename of the recording does not change it.
    PlayerWindow(QQmlEngine& engine, MediaPlayer& player, std::vector<SubtitleCue> cues, const QString& title,
                 OnClose onClose, QObject* parent = nullptr);
    ~PlayerWindow() override;

    // Forward and active; with `fullScreen`, into full screen (once it is on screen), and
    // leaving full screen then closes the window.
    void show(bool fullScreen);
    void bringToFront();
    // The page's close: the normal close path, with byUser false.
    void close();
    void setPinned(bool pinned);

    PlayerWindowState& state() { return *state_; }
    PlayerWindowView& view() { return *view_; }
    QQuickWindow* window() const { return window_; }
    bool isOpen() const { return window_ && !closed_; }
    bool closesOnExitFullScreen() const { return closesOnExitFullScreen_; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleFullScreen();
    void windowStateChanged(Qt::WindowStates states);
    void finishClose(bool byUser);
    void saveFrameIfMoved();

    MediaPlayer& player_;
    PlayerWindowState* state_ = nullptr;
    PlayerWindowView* view_ = nullptr;
    QPointer<QQuickWindow> window_;
    OnClose onClose_;
    bool closesOnExitFullScreen_ = false;
    bool backInline_ = false;
    bool closed_ = false;
    bool closingByPage_ = false;
    bool fullOnScreen_ = false;         // it was on screen in full screen since it last went in
    bool fullScreenOnceShown_ = false;  // full screen was asked before the window was on screen
    std::optional<QRect> placed_;  // the frame once it was on screen: a frame the user never moved is not kept
};
