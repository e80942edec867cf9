#include "platform/playback/AudioRenderer.h"

#include "platform/media/MediaError.h"
#include "platform/playback/AudioTrackReader.h"
#include "platform/playback/MasterClock.h"
#include "platform/playback/TempoFilter.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

using namespace Qt::StringLiterals;

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using Steady = std::chrono::steady_clock;

constexpr qsizetype chunkFrames = 1024;
// The sound server's count of what it played ramps in its latency over the first timing
// reports of a stream; until it has settled the clock runs from the samples handed over alone.
constexpr auto settling = std::chrono::milliseconds(1000);
// Then the clock is steered toward that count at most this much faster or slower, and jumps
// only when it is off by more than the other (the sound stalled and came back).
constexpr double steering = 0.05;
constexpr double jumpBeyond = 0.25;
// A stream whose count stops this long while its device is gone is dead; so is one that stops
// for the longer time whatever the device list says.
constexpr auto stalledWithoutDevice = std::chrono::milliseconds(500);
constexpr auto stalled = std::chrono::milliseconds(3000);

// What the sound server reads from: the renderer's samples, made on demand.
class Feed : public QIODevice {
public:
    explicit Feed(AudioRenderer* renderer) : renderer_(renderer) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    qint64 readData(char* data, qint64 maxSize) override { return renderer_->produce(data, maxSize); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    AudioRenderer* renderer_;
};

}  // namespace

AudioRenderer::AudioRenderer(std::shared_ptr<MasterClock> clock) : clock_(std::move(clock)) {}

AudioRenderer::~AudioRenderer() { stop(); }

void AudioRenderer::setComposition(const std::optional<CompositionTrack>& sound, double duration)
{
    stop();
    sound_ = sound;
    duration_ = duration;
    reader_.reset();
    readerPlaced_ = false;
    soundEnded_ = false;
    sampleRate_ = 48000;
    channels_ = 1;
    if (!sound_)
        return;
    try {
        reader_ = std::make_unique<AudioTrackReader>(sound_->file);
        sampleRate_ = reader_->sampleRate();
        channels_ = reader_->channels();
    } catch (const MediaError& e) {
        reader_.reset();
        emit trouble(e.text());
    }
}

void AudioRenderer::positionReader(double time)
{
    readerPlaced_ = false;
    if (!reader_ || !sound_ || !sound_->covers(time))
        return;
    try {
        reader_->seek(sound_->sourceTime(time));
        readerPlaced_ = true;
    } catch (const MediaError& e) {
        soundEnded_ = true;
        emit trouble(e.text());
    }
}

void AudioRenderer::start(double time, double rate, int generation, bool fromClock)
{
    stop();
    generation_ = generation;
    started_ = true;
    handed_ = false;
    inputEnded_ = false;
    fromClock_ = fromClock;
    startTime_ = position_ = std::clamp(time, 0.0, duration_);
    rate_ = rate;
    produced_ = 0;
    played_ = 0;
    ready_.clear();
    readyAt_ = 0;
    soundEnded_ = false;
    if (!fromClock_)
        positionReader(position_);
    tempo_.reset();
    if (std::abs(rate - 1.0) > 1e-6) {
        try {
            tempo_ = std::make_unique<TempoFilter>(sampleRate_, channels_, rate);
        } catch (const MediaError& e) {
            emit trouble(e.text());  // plays at the normal speed rather than not at all
            rate_ = 1;
        }
    }

    timer_ = new QTimer(this);
    timer_->setInterval(20);
    connect(timer_, &QTimer::timeout, this, &AudioRenderer::tick);

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    device_ = device.id();
    QAudioFormat format;
    format.setSampleRate(sampleRate_);
    format.setChannelCount(channels_);
    format.setSampleFormat(QAudioFormat::Float);
    silentDevice_ = device.isNull();
    if (!silentDevice_) {
        sink_ = new QAudioSink(device, format, this);
        feed_ = new Feed(this);
        sink_->start(static_cast<QIODevice*>(feed_));
        silentDevice_ = sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState;
    }
    if (silentDevice_) {
        // Nothing to hear: the picture still plays, on the steady clock.
        if (fromClock_)
            startTime_ = position_ = std::clamp(clock_->now(), 0.0, duration_);
        handed_ = true;
        clock_->run(startTime_, rate_, Steady::now(), generation_);
        emit firstSound(generation_);
    }
    timer_->start();
}

void AudioRenderer::stop()
{
    if (!started_)
        return;
    started_ = false;
    // Everything of this stream is taken off the renderer first: taking the sound
    // stream down may run other events of this thread, a queued start among them,
    // which then builds its own stream. It goes at once, not later: what a thread
    // leaves to delete at its end meets a sound stream's timers after their time.
    std::unique_ptr<QTimer> timer(std::exchange(timer_, nullptr));
    std::unique_ptr<QAudioSink> sink(std::exchange(sink_, nullptr));
    std::unique_ptr<QObject> feed(std::exchange(feed_, nullptr));
    const auto tempo = std::move(tempo_);
    timer.reset();
    if (sink)
        sink->stop();
    sink.reset();  // before its samples' source
    feed.reset();
}

bool AudioRenderer::deviceListed() const
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    return std::any_of(outputs.begin(), outputs.end(), [this](const QAudioDevice& d) { return d.id() == device_; });
}

void AudioRenderer::tick()
{
    if (!started_)
        return;
    if (silentDevice_) {
        if (clock_->now() >= duration_)
            finish();
        return;
    }
    const QAudio::Error error = sink_->error();
    if (sink_->state() == QAudio::StoppedState || error == QAudio::FatalError || error == QAudio::IOError
        || error == QAudio::OpenError) {
        lose(std::min(startTime_ + double(played_) / 1e6 * rate_, duration_), u"the sound server closed the stream"_s);
        return;
    }
    if (!handed_)
        return;
    const auto now = Steady::now();
    const qint64 usecs = sink_->processedUSecs();
    const bool advanced = usecs > played_;
    if (advanced) {
        played_ = usecs;
        advancedAt_ = now;
    }
    const double played = std::min(startTime_ + double(played_) / 1e6 * rate_, duration_);
    const bool allHanded = inputEnded_ && readyAt_ >= qsizetype(ready_.size());
    const double handed = startTime_ + double(produced_) / sampleRate_ * rate_;
    const auto still = now - advancedAt_;
    // The end, once the server has played the last samples (the sink goes idle as soon as it has
    // taken them, before they are heard) and the clock has got there too: it never jumps to the end.
    const bool clockThere = clock_->now() >= duration_ - 1e-3 || !clock_->running();
    if (allHanded && ((played >= handed - 0.005 && clockThere) || still > stalledWithoutDevice)) {
        finish();
        return;
    }
    if (advanced && now - handedAt_ >= settling)
        clock_->steer(played, steering, jumpBeyond, generation_);
    if (still > stalled || (still > stalledWithoutDevice && !deviceListed()))
        lose(played, u"the sound device went away"_s);
}

void AudioRenderer::finish()
{
    const int generation = generation_;
    clock_->stop(duration_, generation_);
    stop();
    emit ended(generation);
}

void AudioRenderer::lose(double time, const QString& reason)
{
    const int generation = generation_;
    clock_->stop(time, generation_);
    stop();
    emit lost(generation, time, reason);
}

// Time line samples from position_: the track where it plays, silence elsewhere; false at the end.
bool AudioRenderer::fillInput(std::vector<float>& into, qsizetype frames)
{
    if (position_ >= duration_ - 0.5 / sampleRate_)
        return false;
    const double step = 1.0 / sampleRate_;
    qsizetype want = std::min<qsizetype>(frames, qsizetype(std::ceil((duration_ - position_) * sampleRate_ - 1e-6)));
    want = std::max<qsizetype>(want, 1);
    const bool inTrack = sound_ && reader_ && !soundEnded_ && sound_->covers(position_);
    if (inTrack) {
        if (!readerPlaced_)
            positionReader(position_);
        const qsizetype toEnd = qsizetype(std::ceil((sound_->end() - position_) * sampleRate_ - 1e-6));
        const qsizetype asked = std::clamp<qsizetype>(std::min(want, toEnd), 1, want);
        qsizetype got = 0;
        if (readerPlaced_) {
            try {
                got = reader_->read(into, asked);
            } catch (const MediaError& e) {
                emit trouble(e.text());
            }
        }
        if (got == 0) {
            soundEnded_ = true;  // shorter than its header said: silence from here
        } else {
            position_ += double(got) * step;
            return true;
        }
    }
    // Silence up to the next place something starts, or the end.
    double until = duration_;
    if (sound_ && !soundEnded_ && position_ < sound_->at)
        until = std::min(until, sound_->at);
    const qsizetype n = std::clamp<qsizetype>(qsizetype(std::ceil((until - position_) * sampleRate_ - 1e-6)), 1, want);
    into.insert(into.end(), size_t(n) * size_t(channels_), 0.0f);
    position_ += double(n) * step;
    return true;
}

qint64 AudioRenderer::produce(char* data, qint64 bytes)
{
    const qsizetype frameBytes = qsizetype(sizeof(float)) * channels_;
    const qsizetype wanted = qsizetype(bytes) / frameBytes;
    if (fromClock_) {
        // A new speed goes on from where the clock has got to while the new stream came up.
        fromClock_ = false;
        startTime_ = position_ = std::clamp(clock_->now(), 0.0, duration_);
        positionReader(position_);
    }
    std::vector<float> input;
    while (qsizetype(ready_.size()) - readyAt_ < wanted * channels_ && !inputEnded_) {
        input.clear();
        const bool more = fillInput(input, chunkFrames);
        if (tempo_) {
            if (more)
                tempo_->push(input.data(), qsizetype(input.size()) / channels_);
            else
                tempo_->finish();
            tempo_->pull(ready_);
        } else {
            ready_.insert(ready_.end(), input.begin(), input.end());
        }
        if (!more)
            inputEnded_ = true;
    }
    const qsizetype frames = std::min(wanted, (qsizetype(ready_.size()) - readyAt_) / channels_);
    std::memcpy(data, ready_.data() + readyAt_, size_t(frames) * size_t(frameBytes));
    readyAt_ += frames * channels_;
    if (readyAt_ > 1 << 16) {
        ready_.erase(ready_.begin(), ready_.begin() + readyAt_);
        readyAt_ = 0;
    }
    produced_ += frames;
    if (frames > 0 && !handed_) {
        // The clock runs from here: these samples are the time line at startTime_.
        handed_ = true;
        handedAt_ = advancedAt_ = Steady::now();
        clock_->run(startTime_, rate_, handedAt_, generation_);
        emit firstSound(generation_);
    }
    return frames * frameBytes;
}
