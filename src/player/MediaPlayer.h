#pragma once

#include "library/Review.h"
#include "platform/playback/Composition.h"
#include "player/PlaybackClock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class PlaybackEngine;
class QTimer;
class QVideoFrame;
class QVideoSink;

// Plays one recording: its audio.m4a from the start and its screen video placed
// by the video offset, on one time line, at a chosen speed, taking the jumps of
// the page's rule (skipping quiet stretches, keeping to the marked windows).
// One instance per open recording page; every player view drives and observes
// it. The time is published through `clock` ten times a second while playing.
// Main thread only.
class MediaPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(bool skipSilence READ skipSilence WRITE setSkipSilence NOTIFY skipSilenceChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(PlaybackClock* clock READ clock CONSTANT)
    // Why nothing plays, for the user: empty while the player is available or nothing was loaded.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Why the picture plays without the sound: the sound file could not be read. Else empty.
    Q_PROPERTY(QString soundProblem READ soundProblem NOTIFY problemChanged)
    // The sound device went away while playing: playback paused there. Cleared by the next play.
    Q_PROPERTY(bool soundLost READ soundLost NOTIFY soundLostChanged)

public:
    static constexpr std::array<double, 5> speeds{1, 1.25, 1.5, 1.75, 2};
    // "1×" for 1, else the speed with as few digits as it needs: "1.25×", "2×".
    static QString speedLabel(double speed);

    // The time line of a recording's files; never fails: what cannot be read is left out.
    struct Composed {
        Composition composition;
        bool hasPicture = false;
        double duration = 0;
        QString problem;  // why it is empty, when duration is 0
        QString soundProblem;  // why the sound file was left out of a time line that plays
    };
    // `offset`: how long after the audio the screen video started (negative: before).
    static Composed compose(const std::optional<QString>& audio, const std::optional<QString>& video, double offset);
    // The same, off the main thread.
    static QCoro::Task<Composed> composition(std::optional<QString> audio, std::optional<QString> video, double offset);

    // "-" for none, else "<path>#<modification time in seconds since 1970>".
    static QString fileStamp(const std::optional<QString>& path);

    using JumpRule = std::function<std::optional<Review::Jump>(double time)>;

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    bool available() const { return available_; }
    bool hasVideo() const { return hasVideo_; }
    bool playing() const { return playing_; }
    double rate() const { return rate_; }
    bool skipSilence() const { return skipSilence_; }
    void setSkipSilence(bool on);  // stored at once
    double duration() const { return duration_; }
    PlaybackClock* clock() const { return clock_; }
    QString problem() const { return problem_; }
    QString soundProblem() const { return soundProblem_; }
    bool soundLost() const { return soundLost_; }
    const QStringList& loaded() const { return loaded_; }

    // The recording's audio.m4a (it may be missing), its video file or none, and
    // its video offset. Does nothing when both files are as at the last load;
    // otherwise rebuilds, keeping the position and whether it played. Of two
    // loads in flight, the later call's files stand.
    QCoro::Task<> load(QString audio, std::optional<QString> video, double videoOffset);
    void unload();

    Q_INVOKABLE void seek(double time);
    // Starts a second before `from` (not before 0), or where it is.
    void play(std::optional<double> from = std::nullopt);
    Q_INVOKABLE void playFrom(double time) { play(time); }
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void pause();
    // Sets and stores the speed; a paused player stays paused.
    Q_INVOKABLE void setRate(double rate);

    // The page's jump rule, asked once a tick while playing, never within 0.5 s of the last jump taken.
    void setJump(JumpRule rule) { jump_ = std::move(rule); }
    bool hasJump() const { return bool(jump_); }

    // The pictures go to every attached sink (a VideoOutput's videoSink); a sink that goes away is dropped.
    Q_INVOKABLE void attachVideoSink(QVideoSink* sink);
    Q_INVOKABLE void detachVideoSink(QVideoSink* sink);

    PlaybackEngine& engine() { return *engine_; }

signals:
    void availableChanged();
    void hasVideoChanged();
    void playingChanged();
    void rateChanged();
    void skipSilenceChanged();
    void durationChanged();
    void problemChanged();
    void soundLostChanged();

private:
    void tick();
    void setPlaying(bool playing);
    void setAvailable(bool available);
    void setHasVideo(bool hasVideo);
    void setDuration(double duration);
    void setProblem(const QString& problem, const QString& soundProblem = {});
    void setSoundLost(bool lost);
    void showFrame(const QVideoFrame& frame);

    bool available_ = false;
    bool hasVideo_ = false;
    bool playing_ = false;
    double rate_ = 1;
    bool skipSilence_ = false;
    JumpRule jump_;
    std::optional<std::chrono::steady_clock::time_point> lastJump_;  // none: the distant past
    double duration_ = 0;
    PlaybackClock* clock_ = nullptr;
    PlaybackEngine* engine_ = nullptr;
    QTimer* ticker_ = nullptr;
    QStringList loaded_;
    QString problem_;
    QString soundProblem_;
    bool soundLost_ = false;
    int loadGeneration_ = 0;
    std::vector<QPointer<QVideoSink>> sinks_;
};
