#pragma once

#include <QString>

#include <optional>

// One stretch of a media file's track placed on a recording's time line.
struct CompositionTrack {
    QString file;
    double from = 0;  // seconds in the file's own time where the stretch begins
    double to = 0;    // and where it ends
    double at = 0;    // where it begins on the time line

    double length() const { return to - from; }
    double end() const { return at + length(); }
    // The file's time that plays at time line time `t`.
    double sourceTime(double t) const { return t - at + from; }
    bool covers(double t) const { return t >= at && t < end(); }

    bool operator==(const CompositionTrack&) const = default;
};

// What the player plays: one sound track and one picture track at most, on a
// time line from 0 to `duration`; where no track covers it there is silence or no picture.
struct Composition {
    std::optional<CompositionTrack> sound;
    std::optional<CompositionTrack> picture;
    int pictureRotation = 0;  // degrees clockwise the picture turns for display
    double duration = 0;

    bool operator==(const Composition&) const = default;
};
