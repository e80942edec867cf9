/*
 * Holds the playback time and emits timeChanged only when it differs.
 */
#include "player/PlaybackClock.h"

void PlaybackClock::setTime(double time)
{
    if (time == time_)
        return;
    time_ = time;
    emit timeChanged(time_);
}
