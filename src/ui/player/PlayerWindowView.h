#pragma once

#include "ui/player/PlayerTypes.h"
#include "ui/player/PlayerWindowState.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The view model of the player window's content: the picture, the subtitle
// line and the controls bar that hides 2.5 s after the last pointer move or
// key while playing (and, in full screen, the pointer with it); the keys
// space, ←, →, Esc and F; a double click for full screen.
class PlayerWindowView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerWindowViewModel)
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(PlayerWindowState* state READ state CONSTANT)
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY controlsShownChanged)
    Q_PROPERTY(bool cursorHidden READ cursorHidden NOTIFY cursorHiddenChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
    Q_PROPERTY(double sliderEnd READ sliderEnd NOTIFY durationChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY rateChanged)
    Q_PROPERTY(QVariantList speeds READ speeds NOTIFY rateChanged)

public:
    static constexpr int hideAfterMs = 2500;
    static constexpr double arrowStep = 5;

    PlayerWindowView(MediaPlayer& player, PlayerWindowState& state, QObject* parent = nullptr);

    MediaPlayer* player() const { return &player_; }
    PlayerWindowState* state() const { return &state_; }
    bool controlsShown() const { return controlsShown_; }
    bool cursorHidden() const { return cursorHidden_; }
    QString timeText() const { return timeText_; }
    QString durationText() const;
    double sliderEnd() const { return std::max(player_.duration(), 1.0); }
    QString speedLabel() const { return MediaPlayer::speedLabel(player_.rate()); }
    QVariantList speeds() const;

    // The subtitle's size and its gap above the bottom edge, for a window this high.
    Q_INVOKABLE double subtitleSize(double height) const { return SubtitleTrack::windowSize(height); }
    Q_INVOKABLE double subtitleBottom(double height) const;

    Q_INVOKABLE void showControls();
    Q_INVOKABLE void pointerMoved();  // over the window
    // A key pressed while the content has the focus; true when it was handled.
    Q_INVOKABLE bool key(int key);
    Q_INVOKABLE void doubleClick() { state_.toggleFullScreen(); }
    Q_INVOKABLE void chooseSpeed(double speed) { player_.setRate(speed); }

signals:
    void controlsShownChanged();
    void cursorHiddenChanged();
    void timeTextChanged();
    void durationChanged();
    void rateChanged();

private:
    void hide();
    void setCursorHidden(bool hidden);
    void updateTime();

    MediaPlayer& player_;
    PlayerWindowState& state_;
    bool controlsShown_ = true;
    bool cursorHidden_ = false;
    QString timeText_;
    QTimer hideTimer_;
};
