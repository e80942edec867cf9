#pragma once

#include "platform/playback/Composition.h"

#include <QObject>
#include <QVideoFrame>

#include <functional>
#include <memory>

class AudioRenderer;
class MasterClock;
class QThread;
class VideoRenderer;

// Plays one composition: the sound through the default sound device, the
// picture as QVideoFrames, both on threads of their own, kept together by one
// master clock. Seeks are exact: the sound starts with the sample at the asked
// time and the picture is the frame on screen at that time. Speeds other than
// 1 keep the pitch. Used on the main thread; nothing here waits there.
class PlaybackEngine : public QObject {
    Q_OBJECT

public:
    explicit PlaybackEngine(QObject* parent = nullptr);
    ~PlaybackEngine() override;

    // Replaces what plays (stopped) and shows the picture at `time`.
    void setComposition(const Composition& composition, double time = 0);
    void clear();
    const Composition& composition() const { return composition_; }

    void play(double rate);
    void pause();
    bool isPlaying() const { return playing_; }
    // Exact; while playing, playback goes on from there.
    void seek(double time);
    // While playing the new speed applies at once; otherwise at the next play.
    void setRate(double rate);
    double rate() const { return rate_; }

    // Seconds on the time line now; safe from any thread.
    double position() const;
    // The picture on screen now (invalid when there is none).
    const QVideoFrame& frame() const { return frame_; }

    // Runs `task` on the sound thread, among its other work: for tests that hold that thread.
    void onSoundThread(std::function<void()> task);

signals:
    void playingChanged(bool playing);  // also when playback reaches the end
    void frameChanged(const QVideoFrame& frame);
    void soundStarted();                // the first samples of a play reached the sound server
    void seekSettled(double time);      // the picture of the last seek is on screen
    // The sound stream died while playing (its device or the sound server went away): playback
    // paused where the sound had got to; the next play takes the sound device there is then.
    void soundLost(const QString& reason);
    void trouble(const QString& reason);

private:
    void startSound(bool fromClock = false);
    void onFrame(const QVideoFrame& frame, int generation, bool settled);

    Composition composition_;
    std::shared_ptr<MasterClock> clock_;
    QThread* soundThread_ = nullptr;
    AudioRenderer* sound_ = nullptr;
    std::unique_ptr<VideoRenderer> picture_;
    int generation_ = 0;         // of sound starts: a late signal of an earlier one is dropped
    int pictureGeneration_ = 0;  // of picture commands (compositions and seeks)
    int pictureFirst_ = 0;       // the picture command that set the current composition
    bool playing_ = false;
    double rate_ = 1;
    double lastSeek_ = 0;
    QVideoFrame frame_;
};
