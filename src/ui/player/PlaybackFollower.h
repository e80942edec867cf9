#pragma once

#include "ui/player/PlayerTypes.h"

#include <QObject>

#include <optional>
#include <vector>

// Tells the transcript which paragraph the playback has reached: `reached` with
// the paragraph's start whenever that changes to another paragraph while
// playing, also when playback starts or resumes. Nothing at first, nothing
// for a pause or a time before the first paragraph.
class PlaybackFollower : public QObject {
    Q_OBJECT

public:
    explicit PlaybackFollower(MediaPlayer& player, QObject* parent = nullptr);

    // The paragraphs' start times, ascending, in display order.
    void setStarts(std::vector<double> starts);
    std::optional<double> current() const { return current_; }

    // The last start at or before t while playing; none when paused, before the first, or without starts.
    static std::optional<double> currentStart(const std::vector<double>& starts, double t, bool playing);

signals:
    void reached(double start);

private:
    void update();

    MediaPlayer& player_;
    std::vector<double> starts_;
    std::optional<double> current_;
};
