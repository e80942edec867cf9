#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One buffer of a capture cycle: interleaved 32-bit float samples.
struct AudioInputBuffer {
    const float* data = nullptr;
    int channels = 1;
    int frames = 0;
};

// The sound a recording takes from the sound server, delivered in cycles on
// the capture thread ("kest.capture.io"): a microphone (a source), and the
// computer's sound: the monitors of the streams that play, followed as they
// come, go and move between sinks, on every sink. The whole computer's sound
// is every client's stream but this process's own and those the user does not
// hear there (played into a virtual microphone's feed, or a filter's or
// combined sink's own copies); one app's sound is that app's streams. The
// default sink's monitor keeps the time. The separate streams are lined up
// here, so that each cycle holds buffers of one length that belong to the
// same moment.
class AudioInput {
public:
    struct Request {
        std::optional<QString> microphone;  // the source to record; none: no microphone
        bool computerSound = false;         // what the computer plays, on every sink
        std::optional<QString> app;         // with computerSound: only this app's (its desktop entry path)
        int sampleRate = 0;                 // 0: the rate the server mixes at
    };
    // The microphone's buffer first when one is recorded, the computer's or
    // the app's sound last when it is recorded; every buffer one channel.
    // Runs on the capture thread and must not wait.
    using Cycle = std::function<void(const AudioInputBuffer* buffers, int count)>;
    // The capture thread: the microphone or the computer's sound ended by itself.
    using Lost = std::function<void()>;

    // Starts the streams and waits until they run. Throws SoundServerError.
    AudioInput(const Request& request, Cycle cycle, Lost lost = {});
    ~AudioInput();  // no cycle runs once it has returned

    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    int sampleRate() const;
    const QString& outputInUse() const;      // the sink that keeps the time (the default); empty without
    const QString& microphoneInUse() const;  // empty without
    bool isLost() const;
    int appStreams() const;  // how many streams of the computer's or the app's sound are recorded right now
    // Seconds by which following the microphone's clock has moved the computer's sound (its default
    // output's time) since the start: 0 without both, and while the two keep the same time.
    double shift() const;

    // Seconds a stream that stopped delivering holds the others back; more than a fragment's length.
    static constexpr double latency = 0.25;

private:
    struct State;
    std::shared_ptr<State> state_;
};
