#pragma once

#include "library/Subtitles.h"
#include "ui/player/PlayerTypes.h"
#include "ui/player/SubtitleTrack.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The view model of the recording's video on the page: the picture with its
// subtitle line and three round buttons (own window, full screen, fold away).
// A click on the picture plays or pauses, a double click goes full screen; a
// click waits the double-click interval, so a double click never also toggles.
class VideoStage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoStageModel)
    QML_UNCREATABLE("the page makes its stage")
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(SubtitleTrack* subtitles READ subtitles CONSTANT)

public:
    explicit VideoStage(MediaPlayer& player, QObject* parent = nullptr);

    MediaPlayer* player() const { return &player_; }
    SubtitleTrack* subtitles() const { return subtitles_; }
    void setCues(std::vector<SubtitleCue> cues) { subtitles_->setCues(std::move(cues)); }

    std::function<void()> onDetach;
    std::function<void()> onFullScreen;
    std::function<void()> onClose;

    Q_INVOKABLE void click();
    Q_INVOKABLE void doubleClick();
    Q_INVOKABLE void detach();
    Q_INVOKABLE void fullScreen();
    Q_INVOKABLE void close();

private:
    MediaPlayer& player_;
    SubtitleTrack* subtitles_;
    QTimer singleClick_;
};
