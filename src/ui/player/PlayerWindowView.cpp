/*
 * Drives the controls bar, the pointer's visibility and the keys over a MediaPlayer. Pointer
 * moves, handled playback keys and play or pause changes all reach showControls, which shows the
 * bar and restarts one single-shot timer; its timeout runs hide. Full screen is only requested
 * through the shared state, and read back from there.
 */
#include "ui/player/PlayerWindowView.h"

#include "library/TranscriptTime.h"
#include "ui/player/SpeedChoices.h"

#include <algorithm>

PlayerWindowView::PlayerWindowView(MediaPlayer& player, PlayerWindowState& state, QObject* parent)
    : QObject(parent), player_(player), state_(state)
{
    hideTimer_.setSingleShot(true);
    hideTimer_.setTimerType(Qt::PreciseTimer);
    connect(&hideTimer_, &QTimer::timeout, this, &PlayerWindowView::hide);
    // Starting playback arms the hide timer, and pausing brings the controls back and stops it.
    connect(&player_, &MediaPlayer::playingChanged, this, &PlayerWindowView::showControls);
    connect(&player_, &MediaPlayer::durationChanged, this, &PlayerWindowView::durationChanged);
    connect(&player_, &MediaPlayer::rateChanged, this, &PlayerWindowView::rateChanged);
    connect(player_.clock(), &PlaybackClock::timeChanged, this, &PlayerWindowView::updateTime);
    updateTime();
}

QString PlayerWindowView::durationText() const { return Transcript::clock(player_.duration()); }

QVariantList PlayerWindowView::speeds() const { return SpeedChoices::entries(player_.rate()); }

double PlayerWindowView::subtitleBottom(double height) const
{
    // Clear of the bar while it shows, otherwise 5% of the height but at least 18: a height of 720
    // gives 36, and 300 gives 18 instead of 15.
    return controlsShown_ ? 64 : std::max(height * 0.05, 18.0);
}

void PlayerWindowView::updateTime()
{
    const QString text = Transcript::clock(player_.clock()->time());
    if (text == timeText_)
        return;
    timeText_ = text;
    emit timeTextChanged();
}

void PlayerWindowView::showControls()
{
    if (!controlsShown_) {
        controlsShown_ = true;
        emit controlsShownChanged();
    }
    // Stopped first, so that a countdown begun while playing does not outlast a pause.
    hideTimer_.stop();
    // Paused, the controls stay; playing, they go 2.5 s after the last trigger.
    if (player_.playing())
        hideTimer_.start(hideAfterMs);
}

void PlayerWindowView::hide()
{
    if (!player_.playing())
        return;
    controlsShown_ = false;
    emit controlsShownChanged();
    // In a window the pointer stays visible. Once hidden, it returns only through pointerMoved; a
    // key brings back just the controls.
    if (state_.fullScreen())
        setCursorHidden(true);
}

void PlayerWindowView::pointerMoved()
{
    setCursorHidden(false);
    showControls();
}

void PlayerWindowView::setCursorHidden(bool hidden)
{
    if (hidden == cursorHidden_)
        return;
    cursorHidden_ = hidden;
    emit cursorHiddenChanged();
}

// The result tells the caller whether the key was used up; false leaves it for others to handle.
bool PlayerWindowView::key(int key)
{
    switch (key) {
    case Qt::Key_Space:
        player_.togglePlay();
        showControls();
        return true;
    case Qt::Key_Left:
        // Both arrows stay within the recording: from 3 s, Left goes to 0 rather than -2.
        player_.seek(std::max(player_.clock()->time() - arrowStep, 0.0));
        showControls();
        return true;
    case Qt::Key_Right:
        player_.seek(std::min(player_.clock()->time() + arrowStep, player_.duration()));
        showControls();
        return true;
    case Qt::Key_Escape:
        if (!state_.fullScreen())
            return false;  // windowed, Escape goes on to the rest of the app
        state_.toggleFullScreen();
        return true;
    case Qt::Key_F:
        state_.toggleFullScreen();
        return true;
    default:
        return false;
    }
}
