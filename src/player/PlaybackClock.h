#pragma once

#include <QObject>

// The playback position of a MediaPlayer, published on its own so that only
// the views that show or follow the time redraw ten times a second.
class PlaybackClock : public QObject {
    Q_OBJECT
    Q_PROPERTY(double time READ time NOTIFY timeChanged)

public:
    explicit PlaybackClock(QObject* parent = nullptr) : QObject(parent) {}

    double time() const { return time_; }  // seconds
    void setTime(double time);

signals:
    void timeChanged(double time);

private:
    double time_ = 0;
};
