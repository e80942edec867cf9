#include "platform/audio/SoundOutput.h"

#include "platform/audio/SoundServer.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

// What the server keeps of the stream before the sink plays it: short, so that what the
// server says it played follows what is heard closely, and a stop is silent at once.
constexpr pa_usec_t serverLatency = 150 * PA_USEC_PER_MSEC;

QString said(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

struct SoundOutput::Shared {
    SoundServer& server = SoundServer::shared();
    int rate = 48000;
    int channels = 1;
    qsizetype ahead = 0;

    mutable std::mutex lock;
    std::vector<float> buffer;  // the samples from readAt on wait for the server
    qsizetype readAt = 0;
    qint64 taken = 0;  // frames the server took
    State state = State::opening;
    QString failure;
    bool serverGone = false;
    qint64 reportedUSecs = 0;  // the server's count of what it played, as of reportedAt
    Steady::time_point reportedAt;
    bool reportedPlaying = false;
    std::atomic<bool> flushPosted{false};

    // Loop thread only.
    pa_stream* stream = nullptr;
    bool closed = false;

    qsizetype waiting() const { return (qsizetype(buffer.size()) - readAt) / channels; }
    void open();
    void flush();
    void report();
    void fail(const QString& why, bool gone);
    void drop();
    void close();
};

void SoundOutput::Shared::fail(const QString& why, bool gone)
{
    std::lock_guard guard(lock);
    if (state == State::failed)
        return;
    state = State::failed;
    failure = why;
    serverGone = gone;
}

void SoundOutput::Shared::open()
{
    if (closed)
        return;
    pa_context* context = nullptr;
    try {
        context = server.connected();
    } catch (const SoundServerError& e) {
        fail(e.reason(), true);
        return;
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(rate), uint8_t(channels)};
    pa_channel_map map;
    if (!pa_sample_spec_valid(&spec) || !pa_channel_map_init_extend(&map, uint8_t(channels), PA_CHANNEL_MAP_DEFAULT)) {
        fail(said(pa_strerror(PA_ERR_INVALID)), false);
        return;
    }
    stream = pa_stream_new(context, "Orlatch playback", &spec, &map);
    if (!stream) {
        fail(server.failure(SoundServerError::Step::createStream).reason(), false);
        return;
    }
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* s, void* data) {
            auto* self = static_cast<Shared*>(data);
            const pa_stream_state_t now = pa_stream_get_state(s);
            if (now == PA_STREAM_READY) {
                {
                    std::lock_guard guard(self->lock);
                    if (self->state == State::opening)
                        self->state = State::playing;
                }
                self->flush();
            } else if (!PA_STREAM_IS_GOOD(now)) {
                // A broken connection fails the context before its streams.
                pa_context* c = pa_stream_get_context(s);
                self->fail(said(pa_strerror(pa_context_errno(c))), !PA_CONTEXT_IS_GOOD(pa_context_get_state(c)));
            }
        },
        this);
    pa_stream_set_write_callback(stream, [](pa_stream*, size_t, void* data) { static_cast<Shared*>(data)->flush(); }, this);
    pa_stream_set_latency_update_callback(stream, [](pa_stream*, void* data) { static_cast<Shared*>(data)->report(); }, this);

    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(serverLatency, &spec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        const QString why = server.failure(SoundServerError::Step::startStream).reason();
        drop();
        fail(why, false);
    }
}

void SoundOutput::Shared::flush()
{
    if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY)
        return;
    const size_t writable = pa_stream_writable_size(stream);
    if (writable != size_t(-1) && writable > 0) {
        std::lock_guard guard(lock);
        const qsizetype frameBytes = qsizetype(sizeof(float)) * channels;
        const qsizetype frames = std::min(qsizetype(writable) / frameBytes, waiting());
        // The server copies what it is given.
        if (frames > 0
            && pa_stream_write(stream, buffer.data() + readAt, size_t(frames * frameBytes), nullptr, 0, PA_SEEK_RELATIVE) == 0) {
            readAt += frames * channels;
            taken += frames;
            if (readAt >= ahead * channels) {
                buffer.erase(buffer.begin(), buffer.begin() + readAt);
                readAt = 0;
            }
        }
    }
    report();
}

void SoundOutput::Shared::report()
{
    pa_usec_t usecs = 0;
    if (!stream || pa_stream_get_time(stream, &usecs) < 0)
        return;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    std::lock_guard guard(lock);
    reportedUSecs = qint64(usecs);
    reportedAt = Steady::now();
    reportedPlaying = info && info->playing;
}

void SoundOutput::Shared::close()
{
    closed = true;
    drop();
}

void SoundOutput::Shared::drop()
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

SoundOutput::SoundOutput(int rate, int channels, qsizetype ahead) : shared_(std::make_shared<Shared>())
{
    shared_->rate = rate;
    shared_->channels = std::max(1, channels);
    shared_->ahead = std::max<qsizetype>(ahead, 1);
    shared_->buffer.reserve(size_t(shared_->ahead * shared_->channels * 2));
    shared_->server.post([shared = shared_] { shared->open(); });
}

SoundOutput::~SoundOutput()
{
    shared_->server.post([shared = shared_] { shared->close(); });
}

SoundOutput::State SoundOutput::state() const
{
    std::lock_guard guard(shared_->lock);
    return shared_->state;
}

QString SoundOutput::failure() const
{
    std::lock_guard guard(shared_->lock);
    return shared_->failure;
}

bool SoundOutput::serverGone() const
{
    std::lock_guard guard(shared_->lock);
    return shared_->serverGone;
}

qsizetype SoundOutput::room() const
{
    std::lock_guard guard(shared_->lock);
    return std::max<qsizetype>(shared_->ahead - shared_->waiting(), 0);
}

void SoundOutput::write(const float* samples, qsizetype frames)
{
    if (frames <= 0)
        return;
    {
        std::lock_guard guard(shared_->lock);
        shared_->buffer.insert(shared_->buffer.end(), samples, samples + frames * shared_->channels);
    }
    if (!shared_->flushPosted.exchange(true)) {
        shared_->server.post([shared = shared_] {
            shared->flushPosted = false;
            shared->flush();
        });
    }
}

qsizetype SoundOutput::pending() const
{
    std::lock_guard guard(shared_->lock);
    return shared_->waiting();
}

qint64 SoundOutput::playedUSecs() const
{
    std::lock_guard guard(shared_->lock);
    qint64 usecs = shared_->reportedUSecs;
    if (shared_->reportedPlaying)
        usecs += std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - shared_->reportedAt).count();
    return std::min(usecs, shared_->taken * 1000000 / shared_->rate);
}
