#pragma once

#include "library/Review.h"
#include "player/MediaPlayer.h"

Q_MOC_INCLUDE("ui/player/VideoStage.h")
Q_MOC_INCLUDE("ui/player/ScrubStrip.h")

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DockPlayer;
class SessionPane;
class PlayerWindow;
class QQmlEngine;
class ScrubStrip;
class SpotlightCenter;
class VideoStage;

// The page's one player tied to its recording (the page itself loads the media):
// the jump rule (skip quiet stretches; in the transcript's marks-only review, only
// the windows around the marks), where the video shows (hidden, in the page's
// panel, in the player window), the dock's video button and the scrub strip. It
// follows the page's state: whichever control changes marks-only review, its kind
// or the tab, the rule is built again. Main thread only.
class PlayerHookup : public QObject {
    Q_OBJECT
    Q_PROPERTY(VideoStage* stage READ stage CONSTANT)
    Q_PROPERTY(ScrubStrip* strip READ strip CONSTANT)
    // The in-page video panel shows: the page keeps 300 px free on its right.
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY panelShownChanged)
    // The scrub strip is laid over the bottom bar (media, and not the recording in progress).
    Q_PROPERTY(bool stripShown READ stripShown NOTIFY stripShownChanged)

public:
    static constexpr int hintDelayMs = 500;

    // `dock`: the bottom bar's dock player, whose video button this drives; `spotlight`
    // the one-time hints (none: no hint).
    PlayerHookup(SessionPane& page, DockPlayer* dock, SpotlightCenter* spotlight, QObject* parent = nullptr);
    ~PlayerHookup() override;

    VideoStage* stage() const { return stage_; }
    ScrubStrip* strip() const { return strip_; }
    bool panelShown() const { return panelShown_; }
    bool stripShown() const { return stripShown_; }

    // The rule for a playback time, from the two lists as given.
    static std::optional<Review::Jump> decide(double time, const std::vector<TimeSpan>& windows,
                                              const std::vector<TimeSpan>& quiet);
    // Builds both lists from the page's state now and gives the player the rule.
    void updatePlayerJump();
    // What the rule given to the player answers for a time; none while the page is off screen.
    std::optional<Review::Jump> jumpAt(double time) const { return rule_ ? rule_(time) : std::nullopt; }

    // The page came on screen (the engine makes the player window) / left it.
    void shown(QQmlEngine* engine);
    void hidden();
    bool onScreen() const { return onScreen_; }

    // The video button and the V key: hidden → page (playing), page → hidden, window → to the front.
    Q_INVOKABLE void toggleVideo();
    // Playback started: the video shows in the page by itself, unless the user hid it.
    void autoShowVideo();
    // The detached window, made once and shown (in full screen when asked).
    void openVideoWindow(bool fullScreen, bool play);

signals:
    void panelShownChanged();
    void stripShownChanged();

private:
    void refresh();
    void refreshCues();
    void windowClosed(bool backInline, bool byUser);

    SessionPane& page_;
    QPointer<DockPlayer> dock_;
    SpotlightCenter* spotlight_;
    VideoStage* stage_;
    ScrubStrip* strip_;
    QPointer<QQmlEngine> engine_;
    std::unique_ptr<PlayerWindow> window_;
    MediaPlayer::JumpRule rule_;  // the one the player has
    bool onScreen_ = false;
    bool panelShown_ = false;
    bool stripShown_ = false;
    qint64 cuesRevision_ = -1;
};
