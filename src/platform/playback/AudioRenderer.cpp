#include "platform/playback/AudioRenderer.h"

#include "platform/audio/SoundOutput.h"
#include "platform/media/MediaError.h"
#include "platform/playback/AudioTrackReader.h"
#include "platform/playback/MasterClock.h"
#include "platform/playback/TempoFilter.h"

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
// Once everything is handed over, a count that stops this long has reached the end; a count
// that stops for the longer time mid-play is a dead stream.
constexpr auto stillAtTheEnd = std::chrono::milliseconds(500);
constexpr auto stalled = std::chrono::milliseconds(3000);
// A server that takes the connection but does not make the stream in this time is not answering.
constexpr auto openingLimit = std::chrono::seconds(10);
// Samples made ahead of what the server took: enough for the sound thread to be late for a while.
constexpr int aheadMs = 250;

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
    // Qt's own sound sink is not used: after the server goes, its PulseAudio backend can keep the
    // lock of its connection's loop and then wait for that loop's thread, for ever.
    silentDevice_ = false;
    openedAt_ = Steady::now();
    output_ = std::make_unique<SoundOutput>(sampleRate_, channels_, qsizetype(sampleRate_) * aheadMs / 1000);
    timer_->start();
}

void AudioRenderer::playSilently()
{
    // Nothing to hear: the picture still plays, on the steady clock.
    output_.reset();
    silentDevice_ = true;
    if (fromClock_) {
        fromClock_ = false;
        startTime_ = position_ = std::clamp(clock_->now(), 0.0, duration_);
    }
    handed_ = true;
    clock_->run(startTime_, rate_, Steady::now(), generation_);
    emit firstSound(generation_);
}

void AudioRenderer::stop()
{
    if (!started_)
        return;
    started_ = false;
    std::unique_ptr<QTimer> timer(std::exchange(timer_, nullptr));
    output_.reset();  // closed on the sound server's thread, without waiting for it
    tempo_.reset();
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
    const auto now = Steady::now();
    switch (output_->state()) {
    case SoundOutput::State::opening:
        if (now - openedAt_ > openingLimit)
            lose(fromClock_ ? clock_->now() : startTime_, u"the sound server did not answer"_s);
        return;
    case SoundOutput::State::failed:
        // No server or no device to play on from the start: the clock runs by itself.
        if (!handed_)
            playSilently();
        else
            lose(std::min(startTime_ + double(played_) / 1e6 * rate_, duration_),
                 output_->serverGone() ? u"the sound server closed the stream"_s : u"the sound device went away"_s);
        return;
    case SoundOutput::State::playing:
        break;
    }
    feed();
    if (!handed_)
        return;
    const qint64 usecs = output_->playedUSecs();
    const bool advanced = usecs > played_;
    if (advanced) {
        played_ = usecs;
        advancedAt_ = now;
    }
    const double played = std::min(startTime_ + double(played_) / 1e6 * rate_, duration_);
    const bool allHanded = inputEnded_ && readyAt_ >= qsizetype(ready_.size()) && output_->pending() == 0;
    const double handed = startTime_ + double(produced_) / sampleRate_ * rate_;
    const auto still = now - advancedAt_;
    // The end, once the server has played the last samples (the sink goes idle as soon as it has
    // taken them, before they are heard) and the clock has got there too: it never jumps to the end.
    const bool clockThere = clock_->now() >= duration_ - 1e-3 || !clock_->running();
    if (allHanded && ((played >= handed - 0.005 && clockThere) || still > stillAtTheEnd)) {
        finish();
        return;
    }
    if (advanced && now - handedAt_ >= settling)
        clock_->steer(played, steering, jumpBeyond, generation_);
    if (still > stalled)
        lose(played, u"the sound device went away"_s);
}

void AudioRenderer::feed()
{
    const qsizetype room = output_->room();
    if (room <= 0 || (inputEnded_ && readyAt_ >= qsizetype(ready_.size())))
        return;
    fed_.resize(size_t(room) * size_t(channels_));
    output_->write(fed_.data(), produce(fed_.data(), room));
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

qsizetype AudioRenderer::produce(float* into, qsizetype wanted)
{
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
    std::memcpy(into, ready_.data() + readyAt_, size_t(frames) * size_t(channels_) * sizeof(float));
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
    return frames;
}
