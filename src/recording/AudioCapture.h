#pragma once

#include "recording/CaptureError.h"
#include "recording/SampleFIFO.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class AudioInput;
class QThreadPool;
struct AudioInputBuffer;

// Turns what a recording needs (the microphone, one app's sound or the whole
// computer's, alone or together) into one stream of mono 32-bit float samples
// in a SampleFIFO, with level figures. The sound arrives on the capture thread
// ("kest.capture.io"), where it is mixed: the plain sum of the sources, clamped
// to -1…1. The FIFO and the three level records are all the capture thread
// shares with the main thread, each under its own lock. Everything else is
// used on the main thread only.
class AudioCapture {
public:
    struct Sources {
        bool systemAudio = false;        // the computer's sound
        bool microphone = false;
        std::optional<QString> app;      // with systemAudio: only this app's (its desktop entry path)
        std::optional<QString> micUID;   // the saved microphone; none: the default input
        bool operator==(const Sources&) const = default;
    };

    struct SourceLevels {
        qint64 callbacks = 0;  // input cycles since the last start
        float mic = 0;
        float system = 0;
    };

    // The records the capture thread writes, each with its own lock.
    struct LevelRecord {
        std::mutex lock;
        float level = 0;  // decaying peak of the mix
    };
    struct SourceLevelRecord {
        std::mutex lock;
        float mic = 0;
        float system = 0;
        qint64 callbacks = 0;
    };
    struct EnergyRecord {
        std::mutex lock;
        double mic = 0;     // sums of squared samples
        double system = 0;
        qint64 frames = 0;  // the frames they cover
    };
    // All the input callback works with, fixed at start.
    struct Cycle {
        bool hasTap = false;
        bool microphone = false;
        bool levelsOnly = false;
        std::vector<float> scratch = std::vector<float>(4096, 0.0f);
        std::shared_ptr<SampleFIFO> fifo;
        std::shared_ptr<LevelRecord> level;
        std::shared_ptr<SourceLevelRecord> sourceLevels;
        std::shared_ptr<EnergyRecord> energy;
    };
    // The input callback: the microphone's buffers first, the tapped sound last.
    static void mix(Cycle& cycle, const AudioInputBuffer* buffers, int count);

    AudioCapture();
    ~AudioCapture();  // stops and ends the device watch

    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // levelsOnly keeps samples out of the FIFO and the energy sums (the sound check). The streams are
    // opened on a thread of the capture's own, so the caller's thread never waits for the sound
    // server. False when a stop or a later start came first (nothing of this one runs); throws
    // CaptureError.
    QCoro::Task<bool> start(Sources sources, bool levelsOnly);
    void stop();  // safe when nothing runs; a start under way gives way
    bool isRunning() const { return input_ != nullptr; }

    float level() const;
    SourceLevels sourceLevels() const;
    // RMS level of each source since the previous call; none unless both are captured and sound came.
    std::optional<std::pair<float, float>> takeEnergy();

    // Whether the running capture no longer matches the devices the sources resolve to now.
    bool needsRestart(const Sources& sources) const;
    // The handler runs on the main thread when a device comes or goes, the
    // defaults change, the sound server comes back, or a running capture lost
    // a source. Independent of start and stop.
    void watchDevices(std::function<void()> handler);
    void unwatchDevices();

    SampleFIFO& fifo() { return *fifo_; }

    bool micFellBack() const { return micFellBack_; }
    const std::optional<QString>& outputInUse() const { return outputInUse_; }
    const std::optional<QString>& micInUse() const { return micInUse_; }
    double sampleRate() const { return sampleRate_; }
    bool capturesBoth() const { return capturesBoth_; }
    int appStreams() const;  // streams of the computer's or one app's sound being recorded now

    // The sound server converts every stream to the rate chosen at start, so
    // the rate does not change while a capture runs; kept for the recorder,
    // which resamples at the rate it is told.
    std::function<void(double oldRate, double newRate)> onRateChange;

private:
    struct Watch;
    static void postWatch(const std::weak_ptr<Watch>& weak);  // any thread: run the handler on the main thread
    static QThreadPool& startPool();

    bool micFellBack_ = false;
    std::optional<QString> outputInUse_;
    std::optional<QString> micInUse_;
    std::shared_ptr<SampleFIFO> fifo_ = std::make_shared<SampleFIFO>();
    double sampleRate_ = 48'000;
    std::shared_ptr<LevelRecord> levelRecord_ = std::make_shared<LevelRecord>();
    std::shared_ptr<SourceLevelRecord> sourceLevelRecord_ = std::make_shared<SourceLevelRecord>();
    std::shared_ptr<EnergyRecord> energyRecord_ = std::make_shared<EnergyRecord>();
    bool capturesBoth_ = false;
    bool started_ = false;  // a start has succeeded
    int generation_ = 0;    // counts stops: a start that finds it moved gives way
    std::shared_ptr<AudioInput> input_;
    std::shared_ptr<Watch> watch_;
    int watcher_ = 0;
};
