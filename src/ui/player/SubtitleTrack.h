#pragma once

#include "library/Subtitles.h"
#include "ui/player/PlayerTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The subtitle cue at a player's time: its text changes only when the cue
// does, so the line redraws at cue changes, not at every tick. The sizes of
// the subtitle line follow from its font size.
class SubtitleTrack : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SubtitleTrack)
    QML_UNCREATABLE("made with the stage or the player window")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit SubtitleTrack(PlaybackClock& clock, QObject* parent = nullptr);

    void setCues(std::vector<SubtitleCue> cues);  // sorted by start
    const std::vector<SubtitleCue>& cues() const { return cues_; }
    QString text() const { return text_; }  // empty: no cue now

    // size × 0.6 left and right, size × 0.25 above and below.
    Q_INVOKABLE static double sidePadding(double size) { return size * 0.6; }
    Q_INVOKABLE static double verticalPadding(double size) { return size * 0.25; }
    // The player window's subtitle size for a window `height` points high: height × 0.038, 17 to 40.
    Q_INVOKABLE static double windowSize(double height);

signals:
    void textChanged();

private:
    void update();

    PlaybackClock& clock_;
    std::vector<SubtitleCue> cues_;
    QString text_;
};
