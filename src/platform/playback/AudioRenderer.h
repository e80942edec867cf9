#pragma once

#include "platform/playback/Composition.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class AudioTrackReader;
class MasterClock;
class QTimer;
class SoundOutput;
class TempoFilter;

// The sound half of playback, living on a thread of its own: it makes the time
// line's samples (the sound track where it plays, silence elsewhere), stretches
// them to the speed and hands them to a SoundOutput, which never waits for the
// sound server. The master clock runs from the moment the first samples of a
// start are handed over; once the sound server's count of what it played has
// settled, the clock is steered toward it. When the stream dies (the device or
// the server went away) it stops the clock where the sound had got to and says
// so. Without a sound device or server the clock runs by itself. Every slot runs
// on the renderer's thread; the signals say which start they belong to.
class AudioRenderer : public QObject {
    Q_OBJECT

public:
    explicit AudioRenderer(std::shared_ptr<MasterClock> clock);
    ~AudioRenderer() override;

    void setComposition(const std::optional<CompositionTrack>& sound, double duration);
    // Plays from time line time `time` at `rate`, or, `fromClock`, from wherever the clock is
    // when the sound begins (a new speed); `generation` is the clock's and comes back in the signals.
    void start(double time, double rate, int generation, bool fromClock = false);
    void stop();

signals:
    void firstSound(int generation);  // the first samples of this start reached the sound server
    void ended(int generation);       // the time line played to its end
    // The sound stream died mid-play; the clock stands at `time`, where the sound had got to.
    void lost(int generation, double time, const QString& reason);
    void trouble(const QString& reason);

private:
    void tick();
    void feed();
    qsizetype produce(float* into, qsizetype frames);
    void playSilently();
    void finish();
    void lose(double time, const QString& reason);
    bool fillInput(std::vector<float>& into, qsizetype frames);
    void positionReader(double time);

    std::shared_ptr<MasterClock> clock_;
    std::optional<CompositionTrack> sound_;
    double duration_ = 0;
    std::unique_ptr<AudioTrackReader> reader_;
    bool readerPlaced_ = false;   // the reader's next sample is the one at position_
    bool soundEnded_ = false;     // the track gave out before its stated end
    int sampleRate_ = 48000;
    int channels_ = 1;

    std::unique_ptr<SoundOutput> output_;
    QTimer* timer_ = nullptr;
    std::unique_ptr<TempoFilter> tempo_;
    std::chrono::steady_clock::time_point openedAt_;  // when the stream of this start was asked for
    std::vector<float> fed_;      // output frames on their way to the stream
    int generation_ = 0;
    bool started_ = false;
    bool silentDevice_ = false;   // no sound device: the clock runs by itself
    bool fromClock_ = false;      // the start time is taken from the clock at the first samples
    bool handed_ = false;         // the first samples went to the sound server
    bool inputEnded_ = false;
    std::chrono::steady_clock::time_point handedAt_;   // when they went
    std::chrono::steady_clock::time_point advancedAt_; // when the server's count last grew
    qint64 played_ = 0;           // the server's count of what it played, microseconds
    double startTime_ = 0;        // time line time of the first sample of this start
    double rate_ = 1;
    double position_ = 0;         // time line time of the next input sample
    qint64 produced_ = 0;         // output frames handed to the sink since the start
    std::vector<float> ready_;    // output frames waiting for the sink
    qsizetype readyAt_ = 0;
};
