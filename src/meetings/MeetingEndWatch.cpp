/*
 * Follows the watched app from its first audio input through quiet and countdown to the stop,
 * returning an event only when the phase changes.
 */
#include "meetings/MeetingEndWatch.h"

#include <algorithm>
#include <cmath>

std::optional<MeetingEndWatch::Event> MeetingEndWatch::step(bool micInUse, bool playsSound, bool running, double now)
{
    if (micInUse && running)
        armed_ = true;
    else if (!armed_)
        return std::nullopt;
    if (off_ || stopped_)
        return std::nullopt;
    if (running && (micInUse || playsSound)) {
        quietSince_.reset();
        if (endingSince_) {
            endingSince_.reset();
            return Event::resumed;
        }
        return std::nullopt;
    }
    // Quiet from 100 on gives ending at 110 and stop at 125. Sound in between clears both times,
    // so a full 10 s of quiet is needed again.
    if (!quietSince_)
        quietSince_ = now;
    if (!endingSince_) {
        if (!running || now - *quietSince_ >= quietFor) {
            endingSince_ = now;
            return Event::ending;
        }
        return std::nullopt;
    }
    if (now - *endingSince_ >= countdown) {
        stopped_ = true;
        return Event::stop;
    }
    return std::nullopt;
}

std::optional<int> MeetingEndWatch::secondsLeft(double now) const
{
    if (!endingSince_ || off_ || stopped_)
        return std::nullopt;
    // Rounded up: with the countdown begun at 100 and now 103.2, 11.8 s remain and 12 is returned.
    return std::max(0, int(std::ceil(*endingSince_ - now + countdown)));
}

void MeetingEndWatch::switchOff()
{
    off_ = true;
    endingSince_.reset();
}
