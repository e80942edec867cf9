/*
 * Keeps the flags that the window and its content share, and signals real changes only.
 */
#include "ui/player/PlayerWindowState.h"

PlayerWindowState::PlayerWindowState(PlaybackClock& clock, std::vector<SubtitleCue> cues, bool pinned, QObject* parent)
    : QObject(parent), subtitles_(new SubtitleTrack(clock, this)), pinned_(pinned)
{
    subtitles_->setCues(std::move(cues));
}

void PlayerWindowState::setFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    emit fullScreenChanged();
}

void PlayerWindowState::setPinned(bool on)
{
    if (on == pinned_)
        return;
    pinned_ = on;
    emit pinnedChanged();
}

// Only passes the request on: fullScreen_ stays as it is until setFullScreen is called. Without an
// installed handler nothing happens.
void PlayerWindowState::toggleFullScreen()
{
    if (onToggleFullScreen)
        onToggleFullScreen();
}

void PlayerWindowState::togglePinned()
{
    if (onTogglePinned)
        onTogglePinned();
}
