#pragma once

#include "ui/player/SubtitleTrack.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the player window and its content share: the subtitle cues, whether it
// is in full screen (as the window reports it, not as asked) and pinned above
// other windows, and the two toggles the window installs.
class PlayerWindowState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerWindowState)
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(SubtitleTrack* subtitles READ subtitles CONSTANT)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged)

public:
    PlayerWindowState(PlaybackClock& clock, std::vector<SubtitleCue> cues, bool pinned, QObject* parent = nullptr);

    SubtitleTrack* subtitles() const { return subtitles_; }
    // The page may replace the cues at any time; the line follows at once.
    void setCues(std::vector<SubtitleCue> cues) { subtitles_->setCues(std::move(cues)); }
    bool fullScreen() const { return fullScreen_; }
    void setFullScreen(bool on);
    bool pinned() const { return pinned_; }
    void setPinned(bool on);

    std::function<void()> onToggleFullScreen;
    std::function<void()> onTogglePinned;
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void togglePinned();

signals:
    void fullScreenChanged();
    void pinnedChanged();

private:
    SubtitleTrack* subtitles_;
    bool fullScreen_ = false;
    bool pinned_ = false;
};
