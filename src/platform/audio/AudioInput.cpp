/*
 * Records a microphone, the computer's sound or one app's sound from PulseAudio and hands them on
 * as mono blocks of equal length. Fragments go from read() into the aligner, and pump() takes
 * finished blocks out, sums the app streams and calls the cycle. In parallel, stream changes lead
 * through scheduleEvaluate() to evaluate(), which opens a recording stream for each wanted sink
 * input. This work belongs on the sound server's loop thread: the constructor and destructor enter
 * it with call(), other work with post(), and values that change while recording are read outside
 * through atomics.
 */
#include "platform/audio/AudioInput.h"

#include "platform/audio/DesktopApps.h"
#include "platform/audio/SoundServer.h"
#include "platform/audio/StreamAligner.h"

#include <QThreadPool>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The block length given to the aligner and also the size of tapMix, which pump() fills without a
// further check; the two must stay equal.
constexpr int alignerBlockFrames = 4096;
// Sound comes in fragments of up to this length: every fragment costs the capture thread a wake-up.
constexpr int fragmentMs = 100;
constexpr int attachTries = 3;
constexpr double backlogSeconds = 3;  // how far one stream may run ahead of the others

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sinks whose monitor a module records from: a virtual microphone's feed, a
// loopback's source. What they play is not heard there but where it ends up.
std::set<quint32> sinksPassedOn(const std::vector<SoundDevice>& sinks, const std::vector<SoundStream>& outputs)
{
    std::set<quint32> passedOn;
    for (const SoundStream& output : outputs) {
        // Only recordings made by modules count. A program listening to a monitor, as this one
        // does, does not carry the sound on to another sink.
        if (output.client != noIndex)
            continue;
        for (const SoundDevice& sink : sinks) {
            if (sink.monitorIndex == output.device)
                passedOn.insert(sink.index);
        }
    }
    return passedOn;
}

// Whether a sink input is part of what the user hears of the computer, counted once.
bool heard(const SoundStream& input, const std::vector<SoundDevice>& sinks, const std::set<quint32>& passedOn)
{
    if (input.pid == qint64(getpid()))
        return false;  // our own playback
    // Example: a player plays on virtual sink 5, and a loopback records the monitor of 5 and plays
    // on sink 1. The player's stream is skipped here and the loopback's stream on 1 is counted, so
    // the sound enters the sum once.
    if (passedOn.contains(input.device))
        return false;
    // A combined or filter sink's own streams carry what its clients play, who are counted already.
    return input.client != noIndex
           || std::none_of(sinks.begin(), sinks.end(), [&](const SoundDevice& sink) { return sink.module == input.module; });
}

}  // namespace

// Shared so that posted work, server answers and process lookups can hold weak references: they
// find nothing, and do nothing, once the AudioInput and its state are gone.
struct AudioInput::State : std::enable_shared_from_this<AudioInput::State> {
    // clock: the default sink's monitor, counted only; app: one sink input's sound (of the app, or
    // of any for the whole computer).
    enum class Role { microphone, clock, app };

    struct Stream {
        State* owner = nullptr;
        pa_stream* handle = nullptr;
        Role role = Role::microphone;
        int id = 0;  // in the aligner
        int channels = 1;
        quint32 sinkInput = PA_INVALID_INDEX;
        bool ended = false;
    };

    SoundServer& server = SoundServer::shared();
    Request request;
    Cycle cycle;
    Lost lost;
    int rate = 0;
    QString output;
    QString microphone;
    std::shared_ptr<const DesktopApps::Catalog> catalog;

    // Loop thread only from here on.
    std::unique_ptr<StreamAligner> aligner;
    // Held by pointer because PulseAudio's callbacks keep the address of a Stream, which must not
    // change when the vector grows.
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<int> appIds;  // in the aligner, ended ones until their sound is out
    // A missing entry means not known yet, which is different from false. Filled by lookUp() and
    // used only when one app is recorded.
    std::map<quint32, bool> belongs;   // sink inputs: whether they are the app's
    std::set<quint32> lookingUp;       // whose process is being looked up
    bool askAgain = false;             // a change came while the server was asked
    // Attempts per sink input, successful ones included; evaluate() stops at attachTries.
    std::map<quint32, int> tries;
    std::vector<float> mono;
    std::vector<float> tapMix;
    int micId = 0;
    int watcher = 0;
    bool stopped = false;
    bool evaluating = false;

    std::atomic<bool> lostFlag{false};
    std::atomic<int> appCount{0};
    int clockId = 0;
    // Seconds summed up on the loop thread; shift is the copy that other threads may read.
    double moved = 0;
    std::atomic<double> shift{0};

    // `channels`: the source's, when known; otherwise the server is asked (not from a server callback).
    Stream* open(const QString& source, Role role, quint32 sinkInput = PA_INVALID_INDEX, int channels = 0);
    std::optional<bool> wanted(const SoundStream& input, const std::vector<SoundDevice>& sinks,
                               const std::set<quint32>& passedOn);
    void lookUp(quint32 index, qint64 pid);
    void read(Stream& stream);
    void ended(Stream& stream);
    void pump();
    void evaluate(const SoundServer::Streams& now);
    void scheduleEvaluate();
    void sweep();
    void stop();
};

AudioInput::State::Stream* AudioInput::State::open(const QString& source, Role role, quint32 sinkInput, int channels)
{
    if (channels <= 0) {
        const auto device = server.source(source);
        if (!device)
            throw SoundServerError(role == Role::microphone ? SoundServerError::Step::noInput
                                                            : SoundServerError::Step::noOutput,
                                   PA_ERR_NOENTITY, QString::fromUtf8(pa_strerror(PA_ERR_NOENTITY)));
        channels = device->channels;
    }
    pa_context* context = server.connected();
    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->role = role;
    stream->channels = std::max(1, channels);
    stream->sinkInput = sinkInput;

    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(rate), uint8_t(stream->channels)};
    pa_channel_map map;
    pa_channel_map_init_extend(&map, uint8_t(stream->channels), PA_CHANNEL_MAP_DEFAULT);
    const char* name = role == Role::microphone ? "Orlatch microphone"
                       : request.app            ? "Orlatch app sound"
                                                : "Orlatch computer sound";
    stream->handle = pa_stream_new(context, name, &format, &map);
    if (!stream->handle)
        throw server.failure(SoundServerError::Step::createStream);
    // Has to come before the connect. It narrows the recording from everything the sink plays to
    // this one sink input.
    if (sinkInput != PA_INVALID_INDEX && pa_stream_set_monitor_stream(stream->handle, sinkInput) < 0) {
        pa_stream_unref(stream->handle);
        throw server.failure(SoundServerError::Step::createStream);
    }
    pa_stream_set_read_callback(
        stream->handle, [](pa_stream*, size_t, void* s) { static_cast<Stream*>(s)->owner->read(*static_cast<Stream*>(s)); },
        stream.get());
    pa_stream_set_state_callback(
        stream->handle,
        [](pa_stream* handle, void* s) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(handle)))
                static_cast<Stream*>(s)->owner->ended(*static_cast<Stream*>(s));
        },
        stream.get());

    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // In bytes: 48000 Hz stereo gives 48 * 100 * 4 * 2 = 38400. The division comes first and cuts
    // off, so 44100 Hz gives 4400 frames, slightly under 100 ms.
    attr.fragsize = uint32_t(rate / 1000 * fragmentMs * int(sizeof(float)) * stream->channels);
    // Not moved elsewhere when its device goes: a lost device is the owner's to handle.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    const QByteArray device8 = source.toUtf8();
    if (pa_stream_connect_record(stream->handle, device8.constData(), &attr, flags) < 0) {
        // The Stream is destroyed by the throw below, so PulseAudio must not keep callbacks that
        // point to it.
        pa_stream_set_state_callback(stream->handle, nullptr, nullptr);
        pa_stream_set_read_callback(stream->handle, nullptr, nullptr);
        pa_stream_unref(stream->handle);
        throw server.failure(SoundServerError::Step::startStream);
    }
    // Only a stream whose connect was accepted enters the aligner and the lists, so the failures
    // above have nothing to undo there.
    stream->id = aligner->add(now());
    if (role == Role::app) {
        appIds.push_back(stream->id);
        ++appCount;
    }
    streams.push_back(std::move(stream));
    return streams.back().get();
}

void AudioInput::State::read(Stream& stream)
{
    const void* data = nullptr;
    size_t bytes = 0;
    // Taken once: all fragments waiting in this callback get the same arrival time.
    const double at = now();
    // Zero bytes mean that nothing is waiting, and nothing may be dropped then. Null data with a
    // length is a hole, which must still be counted and dropped.
    while (pa_stream_peek(stream.handle, &data, &bytes) == 0 && bytes > 0) {
        const int frames = int(bytes / (sizeof(float) * size_t(stream.channels)));
        if (!data || stream.role == Role::clock) {
            aligner->push(stream.id, nullptr, frames, at);  // a gap, or sound only counted
        } else {
            const auto* samples = static_cast<const float*>(data);
            if (stream.channels == 1) {
                aligner->push(stream.id, samples, frames, at);
            } else {
                if (mono.size() < size_t(frames))
                    mono.resize(size_t(frames));
                // The average of the channels, not the sum, so the mono sound keeps within the
                // range of its source: 0.5 and 0.1 give 0.3.
                const float scale = 1.0f / float(stream.channels);
                for (int j = 0; j < frames; ++j) {
                    float sum = 0;
                    for (int c = 0; c < stream.channels; ++c)
                        sum += samples[j * stream.channels + c];
                    mono[size_t(j)] = sum * scale;
                }
                aligner->push(stream.id, mono.data(), frames, at);
            }
        }
        // Releases the fragment only after the push, since the samples point into PulseAudio's own
        // memory; without it the next peek would return the same fragment.
        pa_stream_drop(stream.handle);
    }
    pump();
}

void AudioInput::State::pump()
{
    if (stopped)
        return;
    const double at = now();
    // One arrival can complete several blocks, or none while the aligner still waits for another
    // stream.
    for (int frames = aligner->next(at); frames > 0; frames = aligner->next(at)) {
        AudioInputBuffer buffers[2];
        int count = 0;
        // The order is fixed: the microphone first if there is one, then the computer's sound. An
        // id of 0 means that the stream was not opened.
        if (micId)
            buffers[count++] = {aligner->block(micId), 1, frames};
        if (request.computerSound) {
            // The sum of the streams' sound.
            std::fill_n(tapMix.begin(), frames, 0.0f);
            for (const int id : appIds) {
                const float* samples = aligner->block(id);
                for (int j = 0; j < frames; ++j)
                    tapMix[size_t(j)] += samples[j];
            }
            buffers[count++] = {tapMix.data(), 1, frames};
        }
        cycle(buffers, count);
        // Done after the mix, so that a retired stream's last block is still heard; its id goes
        // once the aligner no longer holds it.
        std::erase_if(appIds, [this](int id) { return !aligner->contains(id); });
        if (clockId) {
            // Adds up how far the clock stream was stretched: a ratio of 1.0001 over 4800 frames
            // at 48000 Hz adds 0.00001 s.
            moved += (aligner->ratio(clockId) - 1) * frames / rate;
            shift = moved;
        }
    }
}

void AudioInput::State::ended(Stream& stream)
{
    // A stream can leave the good states more than once; the flag makes sure it is retired and
    // counted down a single time.
    if (stopped || stream.ended)
        return;
    stream.ended = true;
    aligner->retire(stream.id);
    if (stream.role == Role::app) {
        --appCount;
        // The lost callback is for the microphone and the clock only, and is called once even if
        // both end. An app stream ending is ordinary.
        scheduleEvaluate();  // it may have moved to another sink
    } else if (!lostFlag.exchange(true) && lost) {
        lost();
    }
    // Not from inside its own callback.
    server.post([self = weak_from_this()] {
        if (const auto state = self.lock())
            state->sweep();
    });
}

void AudioInput::State::sweep()
{
    std::erase_if(streams, [](const std::unique_ptr<Stream>& s) {
        if (!s->ended)
            return false;
        // The callbacks go first, because the Stream they point to is destroyed as soon as this
        // returns true.
        pa_stream_set_state_callback(s->handle, nullptr, nullptr);
        pa_stream_set_read_callback(s->handle, nullptr, nullptr);
        pa_stream_unref(s->handle);
        return true;
    });
}

void AudioInput::State::scheduleEvaluate()
{
    if (stopped)
        return;
    if (evaluating) {
        askAgain = true;  // what the server answers may already be out of date
        return;
    }
    // At most one question is under way. Changes arriving meanwhile only set askAgain, so a burst
    // of them costs one further round, not one each.
    evaluating = true;
    // Asked without waiting: the loop goes on delivering sound meanwhile.
    server.post([self = weak_from_this()] {
        const auto state = self.lock();
        if (!state)
            return;
        state->server.askStreams([self](std::optional<SoundServer::Streams> now) {
            const auto s = self.lock();
            if (!s)
                return;
            // Cleared before evaluate() and the repeat below; otherwise scheduleEvaluate() would
            // only note the wish and never ask again.
            s->evaluating = false;
            if (now && !s->stopped)
                s->evaluate(*now);
            if (std::exchange(s->askAgain, false))
                s->scheduleEvaluate();  // else the next change of the streams tries again
        });
    });
}

void AudioInput::State::evaluate(const SoundServer::Streams& now)
{
    if (stopped || !request.computerSound)
        return;
    // For a single app it does not matter where its sound ends up, so no sink is left out.
    const std::set<quint32> passedOn = request.app ? std::set<quint32>{} : sinksPassedOn(now.sinks, now.sourceOutputs);
    for (const SoundStream& input : now.sinkInputs) {
        const std::optional<bool> want = wanted(input, now.sinks, passedOn);
        if (!want || !*want)
            continue;
        // An ended stream does not count as attached: a sink input that moved to another sink gets
        // a new recording there.
        const bool attached = std::any_of(streams.begin(), streams.end(), [&](const std::unique_ptr<Stream>& s) {
            return s->sinkInput == input.index && !s->ended;
        });
        if (attached || tries[input.index] >= attachTries)
            continue;
        // Counted before the attempt, so a sink input that keeps refusing is left alone after
        // three tries instead of being retried at every change.
        ++tries[input.index];
        for (const SoundDevice& sink : now.sinks) {
            if (sink.index == input.device) {
                try {
                    // The channel count is passed along because this runs inside a server answer,
                    // where open() must not ask the server itself.
                    open(sink.monitorSource, Role::app, input.index, sink.channels);
                } catch (const SoundServerError&) {
                    // Gone again already, or refused: the next change tries again.
                }
                break;
            }
        }
    }
}

std::optional<bool> AudioInput::State::wanted(const SoundStream& input, const std::vector<SoundDevice>& sinks,
                                              const std::set<quint32>& passedOn)
{
    if (!request.app)
        return heard(input, sinks, passedOn);  // not kept: a stream that moves may move where it is heard
    const auto known = belongs.find(input.index);
    if (known != belongs.end())
        return known->second;
    // The caller skips the input for now; the finished lookup schedules another round, which finds
    // the answer in belongs.
    lookUp(input.index, input.pid);
    return std::nullopt;  // known once its process has been looked up
}

void AudioInput::State::lookUp(quint32 index, qint64 pid)
{
    // Already under way: its result will serve this request too.
    if (!lookingUp.insert(index).second)
        return;
    // Reading /proc may stall on a busy process: never on the thread sound arrives on.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    // The worker gets its own copies of the catalog and the app path, so it reads nothing of the
    // state, which belongs to the loop thread.
    pool->start([self = weak_from_this(), catalog = catalog, app = *request.app, index, pid] {
        const bool isTheApp = catalog->appPathOfProcess(pid) == app;
        const auto state = self.lock();
        if (!state)
            return;
        // Back to the loop thread, where the maps may be changed. The answer is stored before the
        // new round is scheduled, so that round can use it.
        state->server.post([self, index, isTheApp] {
            if (const auto s = self.lock()) {
                s->lookingUp.erase(index);
                s->belongs.emplace(index, isTheApp);
                s->scheduleEvaluate();
            }
        });
    });
}

void AudioInput::State::stop()
{
    if (stopped)
        return;
    // Set first: work that is already posted or waiting for an answer checks it and does nothing
    // more.
    stopped = true;
    if (watcher)
        server.unwatch(watcher);
    for (const auto& s : streams) {
        // Cleared before the disconnect, which would otherwise report the end of the stream to
        // ended() in the middle of this loop.
        pa_stream_set_state_callback(s->handle, nullptr, nullptr);
        pa_stream_set_read_callback(s->handle, nullptr, nullptr);
        if (!s->ended)
            pa_stream_disconnect(s->handle);
        pa_stream_unref(s->handle);
    }
    streams.clear();
}

AudioInput::AudioInput(const Request& request, Cycle cycle, Lost lost) : state_(std::make_shared<State>())
{
    State& s = *state_;
    s.request = request;
    s.cycle = std::move(cycle);
    s.lost = std::move(lost);
    if (request.app)
        s.catalog = DesktopApps::Catalog::current();

    s.server.call([&s] {
        try {
            // The requested rate, else the server's own, else 48000. It is settled before the
            // aligner and the streams, which are all built with it.
            s.rate = s.request.sampleRate > 0 ? s.request.sampleRate : s.server.info().rate;
            if (s.rate <= 0)
                s.rate = 48000;
            s.aligner =
                std::make_unique<StreamAligner>(latency, int(s.rate * backlogSeconds), alignerBlockFrames, s.rate);
            s.tapMix.assign(alignerBlockFrames, 0.0f);

            std::vector<State::Stream*> started;
            if (s.request.computerSound) {
                const SoundServerInfo info = s.server.info();
                const auto sink = info.defaultSink.isEmpty() ? std::nullopt : s.server.sink(info.defaultSink);
                if (!sink)
                    throw SoundServerError(SoundServerError::Step::noOutput, PA_ERR_NOENTITY,
                                           QString::fromUtf8(pa_strerror(PA_ERR_NOENTITY)));
                s.output = sink->name;
                // The default output only keeps time, so that silence is recorded too; the
                // sound comes from the streams themselves, on whatever sink they play.
                State::Stream* clock = s.open(sink->monitorSource, State::Role::clock);
                s.clockId = clock->id;
                started.push_back(clock);
            }
            if (s.request.microphone) {
                State::Stream* mic = s.open(*s.request.microphone, State::Role::microphone);
                s.micId = mic->id;
                // The microphone's clock is the recording's: the computer's sound follows it.
                s.aligner->lead(mic->id);
                s.microphone = *s.request.microphone;
                started.push_back(mic);
            }
            // Waits until each stream is ready or has failed. A failed one ends its part of the
            // wait too, so that it is reported below without waiting for the timeout.
            const bool running = s.server.runUntil([&] {
                return std::all_of(started.begin(), started.end(), [](State::Stream* st) {
                    const pa_stream_state_t state = pa_stream_get_state(st->handle);
                    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                });
            });
            for (State::Stream* st : started) {
                if (pa_stream_get_state(st->handle) != PA_STREAM_READY) {
                    // The wait ran out with this stream still not ready; otherwise the server's
                    // own error tells why it failed.
                    if (!running)
                        throw SoundServerError(SoundServerError::Step::startStream, PA_ERR_TIMEOUT,
                                               QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT)));
                    throw s.server.failure(SoundServerError::Step::startStream);
                }
            }
            if (s.request.computerSound) {
                // Watching starts before the first evaluation, so a stream that begins in between
                // is not missed. Device changes are left out, as evaluate() only looks for streams
                // to attach.
                s.watcher = s.server.watch([self = s.weak_from_this()](SoundServer::Change change, quint32, bool) {
                    if (change == SoundServer::Change::devices)
                        return;
                    if (const auto state = self.lock())
                        state->scheduleEvaluate();
                });
                s.scheduleEvaluate();
            }
        } catch (...) {
            // A constructor that throws gets no destructor call, so the streams opened so far and
            // the watch are released here.
            s.stop();
            throw;
        }
    });
}

AudioInput::~AudioInput()
{
    // Streams may only be touched on the loop thread. The copied pointer keeps the state alive
    // until stop() is done.
    state_->server.call([state = state_] { state->stop(); });
}

// Rate and device names are set in the constructor and not changed afterwards, so they need no
// lock; the values below that do change are atomic.
int AudioInput::sampleRate() const { return state_->rate; }
const QString& AudioInput::outputInUse() const { return state_->output; }
const QString& AudioInput::microphoneInUse() const { return state_->microphone; }
bool AudioInput::isLost() const { return state_->lostFlag; }
int AudioInput::appStreams() const { return state_->appCount; }
double AudioInput::shift() const { return state_->shift; }
