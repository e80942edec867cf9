/*
 * Recomputes the current start on each clock tick, play or pause change and new list, and emits
 * only when the result is a different start.
 */
#include "ui/player/PlaybackFollower.h"

#include <algorithm>

PlaybackFollower::PlaybackFollower(MediaPlayer& player, QObject* parent) : QObject(parent), player_(player)
{
    connect(player_.clock(), &PlaybackClock::timeChanged, this, &PlaybackFollower::update);
    connect(&player_, &MediaPlayer::playingChanged, this, &PlaybackFollower::update);
    current_ = currentStart(starts_, player_.clock()->time(), player_.playing());
}

void PlaybackFollower::setStarts(std::vector<double> starts)
{
    starts_ = std::move(starts);
    update();
}

std::optional<double> PlaybackFollower::currentStart(const std::vector<double>& starts, double t, bool playing)
{
    if (!playing || starts.empty())
        return std::nullopt;
    // Finds the first start after t; the one before it is current. With starts 0, 10, 20 and t =
    // 10 it points at 20, giving 10.
    const auto reached = std::upper_bound(starts.begin(), starts.end(), t);
    if (reached == starts.begin())
        return std::nullopt;
    return *(reached - 1);
}

void PlaybackFollower::update()
{
    const auto now = currentStart(starts_, player_.clock()->time(), player_.playing());
    // A pause resets current_ to none, so resuming in the same paragraph emits again.
    if (now == current_)
        return;
    current_ = now;
    if (now)
        emit reached(*now);
}
