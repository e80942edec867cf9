#pragma once

#include "ui/player/PlayerTypes.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The view model of the page's compact transport row: 15 s back, play or
// pause, 15 s forward, the time, the speed menu with skip-silence, and, when
// the page gives them, a mark button and the video button. It drives the
// page's MediaPlayer and owns only the mark button's 1.2 s flag.
class DockPlayer : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DockPlayerModel)
    QML_UNCREATABLE("the page makes its dock")
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY availableChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString durationTip READ durationTip NOTIFY durationTipChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY rateChanged)
    Q_PROPERTY(bool normalSpeed READ normalSpeed NOTIFY rateChanged)
    Q_PROPERTY(QVariantList speeds READ speeds NOTIFY rateChanged)
    Q_PROPERTY(bool skipSilence READ skipSilence WRITE setSkipSilence NOTIFY skipSilenceChanged)
    Q_PROPERTY(bool hasMark READ hasMark NOTIFY markChanged)
    Q_PROPERTY(bool justMarked READ justMarked NOTIFY justMarkedChanged)
    Q_PROPERTY(QString markTip READ markTip NOTIFY markChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY videoChanged)
    Q_PROPERTY(bool videoOn READ videoOn NOTIFY videoChanged)

public:
    enum class VideoState { off, on };
    static constexpr double jump = 15;          // seconds
    static constexpr int markFlagMs = 1200;

    explicit DockPlayer(MediaPlayer& player, QObject* parent = nullptr);

    MediaPlayer* player() const { return &player_; }
    bool available() const { return player_.available(); }
    QString problem() const { return player_.problem(); }
    bool playing() const { return player_.playing(); }
    QString timeText() const { return timeText_; }
    QString durationTip() const;
    QString speedLabel() const { return MediaPlayer::speedLabel(player_.rate()); }
    bool normalSpeed() const { return player_.rate() == 1; }
    QVariantList speeds() const;
    bool skipSilence() const { return player_.skipSilence(); }
    void setSkipSilence(bool on) { player_.setSkipSilence(on); }
    bool hasMark() const { return bool(onMark_); }
    bool justMarked() const { return justMarked_; }
    QString markTip() const;
    // The mark hot key as the tip names it ("Ctrl+Alt+Super+M"); by default the stored one.
    void setMarkKey(const QString& text);
    bool hasVideo() const { return video_.has_value(); }
    bool videoOn() const { return video_ == VideoState::on; }

    // What the page gives: none means no mark button, or no video button.
    void setOnMark(std::function<void()> action);
    void setVideo(std::optional<VideoState> video);
    void setOnVideo(std::function<void()> action) { onVideo_ = std::move(action); }

    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void togglePlay() { player_.togglePlay(); }
    Q_INVOKABLE void chooseSpeed(double speed) { player_.setRate(speed); }
    Q_INVOKABLE void mark();
    Q_INVOKABLE void toggleVideo();

signals:
    void availableChanged();
    void playingChanged();
    void timeTextChanged();
    void durationTipChanged();
    void rateChanged();
    void skipSilenceChanged();
    void markChanged();
    void justMarkedChanged();
    void videoChanged();

private:
    void setJustMarked(bool on);
    void updateTime();

    MediaPlayer& player_;
    std::function<void()> onMark_;
    std::optional<VideoState> video_;
    std::function<void()> onVideo_;
    bool justMarked_ = false;
    QString timeText_;
    QString markKey_;
};
