/*
 * Opens the requested sound sources on a pool thread, mixes them to mono in the input callback and
 * hands samples and levels over through shared records. start packs those records into a Cycle
 * that the callback holds a share of, and takes over the opened input only after the co_await, if
 * no stop came in between. stop raises generation_, which is how a waiting start learns that it is
 * outdated. Device changes take a separate path: a callback calls postWatch, which queues the
 * handler on the application's thread.
 */
#include "recording/AudioCapture.h"

#include "base/Background.h"

#include "platform/audio/AudioInput.h"
#include "platform/audio/SoundServer.h"
#include "recording/InputDevices.h"
#include "recording/MicChoice.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cmath>

// The capture owns this by shared_ptr and the callbacks hold it weakly, so one that fires after
// the capture is gone finds nothing to call.
struct AudioCapture::Watch {
    std::function<void()> handler;    // main thread only
    std::atomic<bool> pending{false};  // one call on its way at a time
};

namespace {

CaptureError captureError(const SoundServerError& e)
{
    using Step = SoundServerError::Step;
    switch (e.step()) {
    case Step::noOutput: return CaptureError::noOutputDevice();
    case Step::noInput: return CaptureError::noInputDevice();
    case Step::connect: return CaptureError::soundServer(CaptureError::Step::connect, e.code(), e.reason());
    case Step::readDevices: return CaptureError::soundServer(CaptureError::Step::readDevices, e.code(), e.reason());
    case Step::createStream: return CaptureError::soundServer(CaptureError::Step::prepare, e.code(), e.reason());
    case Step::startStream: return CaptureError::soundServer(CaptureError::Step::start, e.code(), e.reason());
    }
    // Covers a step value that no case lists and reports it as a failed start.
    return CaptureError::soundServer(CaptureError::Step::start, e.code(), e.reason());
}

}  // namespace

void AudioCapture::postWatch(const std::weak_ptr<Watch>& weak)
{
    const auto watch = weak.lock();
    QCoreApplication* app = QCoreApplication::instance();
    // exchange gives the old value, so a burst of changes queues one call. It is tested last:
    // without an application, pending stays false and later changes are not blocked.
    if (!watch || !app || watch->pending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [weak] {
            if (const auto w = weak.lock()) {
                // Cleared before the handler runs, so a change that arrives while it works queues
                // another run instead of being lost.
                w->pending = false;
                if (w->handler)
                    w->handler();
            }
        },
        Qt::QueuedConnection);
}

AudioCapture::AudioCapture() : watch_(std::make_shared<Watch>()) {}

AudioCapture::~AudioCapture()
{
    unwatchDevices();
    stop();
}

void AudioCapture::mix(Cycle& c, const AudioInputBuffer* buffers, int count)
{
    if (count <= 0)
        return;
    // The longest buffer sets the length of the cycle; a shorter one simply adds nothing to the
    // tail.
    int n = 0;
    for (int i = 0; i < count; ++i)
        n = std::max(n, buffers[i].frames);
    if (n == 0)
        return;
    // Grows only for a cycle longer than any before it, so the capture thread rarely has to
    // allocate.
    if (c.scratch.size() < size_t(n))
        c.scratch.assign(size_t(n), 0.0f);
    else
        std::fill_n(c.scratch.begin(), n, 0.0f);
    float* scratch = c.scratch.data();

    float micPeak = 0;
    float systemPeak = 0;
    double micEnergy = 0;
    double systemEnergy = 0;
    for (int i = 0; i < count; ++i) {
        const AudioInputBuffer& b = buffers[i];
        if (!b.data)
            continue;
        const int channels = std::max(1, b.channels);
        const int frames = std::min(b.frames, n);
        // Channels are averaged, not summed: a stereo frame of 0.5 and 0.25 becomes 0.75 * 0.5 =
        // 0.375, so a source does not get louder for having more channels.
        const float scale = 1.0f / float(channels);
        float peak = 0;
        float energy = 0;
        for (int j = 0; j < frames; ++j) {
            float sum = 0;
            for (int ch = 0; ch < channels; ++ch)
                sum += b.data[j * channels + ch];
            const float s = sum * scale;
            scratch[j] += s;
            peak = std::max(peak, std::fabs(s));
            energy += s * s;
        }
        // Sources are told apart by position alone: with a tap, the last buffer is the computer's
        // sound and those before it are the microphone's.
        if (c.hasTap && i == count - 1) {
            systemPeak = std::max(systemPeak, peak);
            systemEnergy += energy;
        } else {
            micPeak = std::max(micPeak, peak);
            micEnergy += energy;
        }
    }
    // Energy is kept only when there are two sources to compare. Both sums share one frame count,
    // so their levels cover the same stretch of time.
    if (c.hasTap && c.microphone && !c.levelsOnly) {
        std::lock_guard lock(c.energy->lock);
        c.energy->mic += micEnergy;
        c.energy->system += systemEnergy;
        c.energy->frames += n;
    }
    float peak = 0;
    for (int j = 0; j < n; ++j) {
        // Clamped only after all sources are added: 0.8 and 0.6 make 1.4, which becomes 1. The
        // peaks per source were taken earlier and are not affected.
        scratch[j] = std::clamp(scratch[j], -1.0f, 1.0f);
        peak = std::max(peak, std::fabs(scratch[j]));
    }
    if (!c.levelsOnly)
        c.fifo->append(scratch, size_t(n));
    {
        std::lock_guard lock(c.level->lock);
        // Rises at once and falls by 15 % a cycle: after a peak of 1, silence gives 0.85, then
        // 0.7225.
        c.level->level = std::max(c.level->level * 0.85f, peak);
    }
    std::lock_guard lock(c.sourceLevels->lock);
    c.sourceLevels->mic = std::max(c.sourceLevels->mic * 0.85f, std::min(micPeak, 1.0f));
    c.sourceLevels->system = std::max(c.sourceLevels->system * 0.85f, std::min(systemPeak, 1.0f));
    // Counts silent cycles too, so a reader can tell a silent source from streams that deliver
    // nothing.
    c.sourceLevels->callbacks += 1;
}

QCoro::Task<bool> AudioCapture::start(Sources sources, bool levelsOnly)
{
    stop();
    // Taken after stop has raised the counter: an earlier start that still waits now sees a
    // mismatch, while this one matches until the next stop.
    const int generation = generation_;
    const std::weak_ptr<Watch> watch = watch_;
    outputInUse_.reset();
    micFellBack_ = false;
    micInUse_.reset();
    capturesBoth_ = sources.systemAudio && sources.microphone;
    {
        std::lock_guard lock(sourceLevelRecord_->lock);
        sourceLevelRecord_->mic = 0;
        sourceLevelRecord_->system = 0;
        sourceLevelRecord_->callbacks = 0;
    }
    // The shares in the cycle keep the FIFO and the records alive for the callback, even if the
    // capture is destroyed while the input still runs.
    auto cycle = std::make_shared<Cycle>();
    cycle->hasTap = sources.systemAudio;
    cycle->microphone = sources.microphone;
    cycle->levelsOnly = levelsOnly;
    cycle->fifo = fifo_;
    cycle->level = levelRecord_;
    cycle->sourceLevels = sourceLevelRecord_;
    cycle->energy = energyRecord_;

    struct Opened {
        std::shared_ptr<AudioInput> input;  // a future's value is copied
        bool micFellBack = false;
        std::optional<QString> micInUse;
        std::optional<QString> outputInUse;
    };
    // The server may take seconds to get the streams running: never on the caller's (main) thread.
    auto opening = inBackground(
        [sources, cycle, watch] {
            Opened opened;
            try {
                // A server that cannot be reached is told apart from a missing device.
                SoundServer::shared().info();
                AudioInput::Request request;
                if (sources.systemAudio) {
                    request.computerSound = true;
                    request.app = sources.app;
                }
                if (sources.microphone) {
                    std::vector<InputDevice> candidates;
                    // The list holds the saved microphone if it has a device now and is empty
                    // otherwise, which lets resolve tell whether that microphone is missing.
                    if (sources.micUID && InputDevices::deviceID(*sources.micUID))
                        candidates.push_back({*sources.micUID, QString(), InputDevice::Transport::other});
                    const auto resolved = MicChoice::resolve(sources.micUID, candidates, InputDevices::defaultUID());
                    if (!resolved.uid)
                        throw CaptureError::noInputDevice();
                    opened.micFellBack = resolved.missing;
                    opened.micInUse = resolved.uid;
                    request.microphone = resolved.uid;
                }
                // Neither callback captures this, because the capture may be destroyed while the
                // pool thread is still opening the input.
                opened.input = std::make_shared<AudioInput>(
                    request, [cycle](const AudioInputBuffer* buffers, int count) { mix(*cycle, buffers, count); },
                    [watch] { postWatch(watch); });
                if (sources.systemAudio)
                    opened.outputInUse = opened.input->outputInUse();
            } catch (const SoundServerError& e) {
                throw captureError(e);
            }
            return opened;
        },
        &startPool());
    // The capture may be gone when the coroutine resumes. This copy lives in the coroutine's
    // frame, so it can be asked first, before generation_ or another member is read.
    const std::weak_ptr<Watch> alive = watch_;
    std::optional<Opened> done;
    std::exception_ptr error;
    try {
        done = co_await std::move(opening);
    } catch (...) {
        // Held back until the check below, so an outdated start returns false instead of throwing.
        error = std::current_exception();
    }
    // A stop, a later start or the end of this capture came first: this one gives way, failed or not.
    if (alive.expired() || generation != generation_)
        co_return false;
    if (error)
        std::rethrow_exception(error);
    Opened& opened = *done;
    outputInUse_ = std::move(opened.outputInUse);
    micFellBack_ = opened.micFellBack;
    micInUse_ = std::move(opened.micInUse);
    sampleRate_ = opened.input->sampleRate();
    input_ = std::move(opened.input);
    // Stays set after a stop; whether a capture runs now is told by input_.
    started_ = true;
    co_return true;
}

QThreadPool& AudioCapture::startPool()
{
    // Its own threads: a start never waits behind a transcription or a download in the global pool.
    static QThreadPool* const pool = [] {
        // Never deleted: the destructor of a QThreadPool waits for its threads, and a start stuck
        // on the server would hold up the exit.
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

void AudioCapture::stop()
{
    ++generation_;  // a start under way gives way
    input_.reset();
}

float AudioCapture::level() const
{
    std::lock_guard lock(levelRecord_->lock);
    return levelRecord_->level;
}

AudioCapture::SourceLevels AudioCapture::sourceLevels() const
{
    std::lock_guard lock(sourceLevelRecord_->lock);
    return {sourceLevelRecord_->callbacks, sourceLevelRecord_->mic, sourceLevelRecord_->system};
}

std::optional<std::pair<float, float>> AudioCapture::takeEnergy()
{
    if (!capturesBoth_)
        return std::nullopt;
    double mic = 0;
    double system = 0;
    qint64 frames = 0;
    {
        std::lock_guard lock(energyRecord_->lock);
        // Swapping with zeros reads and resets in one step under the lock, so no cycle is lost or
        // counted twice between two calls.
        std::swap(mic, energyRecord_->mic);
        std::swap(system, energyRecord_->system);
        std::swap(frames, energyRecord_->frames);
    }
    if (frames <= 0)
        return std::nullopt;
    // The root of the mean square: a sum of 40 over 4,000 frames gives sqrt(0.01) = 0.1. The check
    // above keeps the divisor from being zero.
    return std::pair{float(std::sqrt(mic / double(frames))), float(std::sqrt(system / double(frames)))};
}

bool AudioCapture::needsRestart(const Sources& sources) const
{
    if (!started_)
        return true;
    // A stream that ended by itself (its device went, or the server restarted).
    if (input_ && input_->isLost())
        return true;
    if (sources.systemAudio) {
        std::optional<QString> output;
        try {
            const QString sink = SoundServer::shared().info().defaultSink;
            if (!sink.isEmpty())
                output = sink;
        } catch (const SoundServerError&) {
        }
        // A server that cannot be reached or names no default sink leaves output empty; that calls
        // for a restart only if the running capture had an output.
        if (!output) {
            if (outputInUse_)
                return true;
        } else if (!outputInUse_ || *output != *outputInUse_) {
            return true;
        }
    }
    if (!sources.microphone)
        return false;
    // Resolved in the same way as in start, so the result can be compared with micInUse_.
    std::vector<InputDevice> candidates;
    if (sources.micUID && InputDevices::deviceID(*sources.micUID))
        candidates.push_back({*sources.micUID, QString(), InputDevice::Transport::other});
    const auto resolved = MicChoice::resolve(sources.micUID, candidates, InputDevices::defaultUID());
    // With no microphone to be had now, a restart is due only if the capture was using one.
    if (!resolved.uid)
        return micInUse_.has_value();
    if (!micInUse_)
        return true;
    return *resolved.uid != *micInUse_;
}

void AudioCapture::watchDevices(std::function<void()> handler)
{
    unwatchDevices();
    // Set before the registration, so the first change already finds its handler.
    watch_->handler = std::move(handler);
    watcher_ = SoundServer::shared().watch(
        [weak = std::weak_ptr<Watch>(watch_)](SoundServer::Change change, quint32, bool) {
            // Stream changes do not reach the handler from here; the input opened by start has a
            // callback of its own into postWatch.
            if (change != SoundServer::Change::streams)
                postWatch(weak);
        });
}

void AudioCapture::unwatchDevices()
{
    if (watcher_)
        SoundServer::shared().unwatch(watcher_);
    watcher_ = 0;
    // Also disarms a call that is already queued: it finds an empty handler and does nothing.
    watch_->handler = nullptr;
}

int AudioCapture::appStreams() const { return input_ ? input_->appStreams() : 0; }
