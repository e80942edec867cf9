/*
 * Looks up the cue for the clock's time on each time change and whenever the cues are replaced,
 * and signals only when the resulting text differs.
 */
#include "ui/player/SubtitleTrack.h"

#include <algorithm>

SubtitleTrack::SubtitleTrack(PlaybackClock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    connect(&clock_, &PlaybackClock::timeChanged, this, &SubtitleTrack::update);
}

void SubtitleTrack::setCues(std::vector<SubtitleCue> cues)
{
    cues_ = std::move(cues);
    update();
}

// 720 high gives 27.36; 400 is raised to 17 and 1200 held to 40.
double SubtitleTrack::windowSize(double height) { return std::clamp(height * 0.038, 17.0, 40.0); }

void SubtitleTrack::update()
{
    const auto cue = Subtitles::cue(clock_.time(), cues_);
    const QString text = cue ? cue->text : QString();
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}
