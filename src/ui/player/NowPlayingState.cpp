/*
 * Recomputes the lit flag whenever the player, the span, the clock's time or the playing state
 * changes, and signals only when the flag flips.
 */
#include "ui/player/NowPlayingState.h"

void NowPlayingState::setPlayer(MediaPlayer* player)
{
    if (player == player_)
        return;
    // Without this the former player would go on triggering update().
    disconnect(timeConnection_);
    disconnect(playingConnection_);
    player_ = player;
    if (player_) {
        timeConnection_ = connect(player_->clock(), &PlaybackClock::timeChanged, this, &NowPlayingState::update);
        playingConnection_ = connect(player_, &MediaPlayer::playingChanged, this, &NowPlayingState::update);
    }
    emit playerChanged();
    // The new player may already be inside the span, and a null one turns the mark off.
    update();
}

void NowPlayingState::setStart(double start)
{
    if (start == start_)
        return;
    start_ = start;
    emit spanChanged();
    update();
}

void NowPlayingState::setEnd(double end)
{
    if (end == end_)
        return;
    end_ = end;
    emit spanChanged();
    update();
}

void NowPlayingState::update()
{
    const bool lit = player_ && isLit(start_, end_, player_->clock()->time(), player_->playing());
    if (lit == lit_)
        return;
    lit_ = lit;
    emit litChanged();
}
