#include "platform/playback/AudioTrackReader.h"

#include "platform/media/MediaError.h"
#include "platform/playback/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// AAC frames overlap their neighbours: decoding starts this much early so the sought sample is whole.
constexpr double preRoll = 0.1;

}  // namespace

struct AudioTrackReader::State {
    InputPtr input;
    AVCodecContext* codec = nullptr;
    SwrContext* convert = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int rate = 0;
    int channels = 1;
    double timeBase = 0;
    bool inputDone = false;
    bool decoderDone = false;
    // Samples before this time (file seconds) are dropped: the exact start of a seek.
    double skipUntil = -std::numeric_limits<double>::infinity();
    double next = 0;  // file time of the next decoded sample, when frames carry no time
    std::vector<float> pending;  // converted, waiting to be read
    qsizetype pendingAt = 0;

    ~State()
    {
        swr_free(&convert);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    void ensureConverter(const AVFrame* f)
    {
        if (convert)
            return;
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, channels);
        const int code = swr_alloc_set_opts2(&convert, &layout, AV_SAMPLE_FMT_FLT, f->sample_rate, const_cast<AVChannelLayout*>(&f->ch_layout),
                                             AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (code < 0)
            throw MediaError(u"convert the sound"_s, code);
        if (const int init = swr_init(convert); init < 0)
            throw MediaError(u"convert the sound"_s, init);
    }

    // Converts one decoded frame onto `pending`, dropping what lies before skipUntil.
    void take(const AVFrame* f)
    {
        ensureConverter(f);
        const qint64 pts = f->best_effort_timestamp;
        const double start = pts == AV_NOPTS_VALUE ? next : double(pts) * timeBase;
        next = start + double(f->nb_samples) / rate;
        if (next <= skipUntil)
            return;
        std::vector<float> converted(size_t(f->nb_samples) * size_t(channels));
        auto* target = reinterpret_cast<uint8_t*>(converted.data());
        const int made = swr_convert(convert, &target, f->nb_samples,
                                     const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (made <= 0)
            return;
        qsizetype drop = 0;
        if (start < skipUntil)
            drop = std::min<qsizetype>(made, qsizetype(std::llround((skipUntil - start) * rate)));
        skipUntil = -std::numeric_limits<double>::infinity();
        if (pendingAt > 0 && pendingAt == qsizetype(pending.size())) {
            pending.clear();
            pendingAt = 0;
        }
        pending.insert(pending.end(), converted.begin() + drop * channels, converted.begin() + qsizetype(made) * channels);
    }

    // Decodes one more frame onto `pending`; false at the end.
    bool decodeMore()
    {
        while (!decoderDone) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                take(frame);
                av_frame_unref(frame);
                return true;
            }
            if (got == AVERROR_EOF) {
                decoderDone = true;
                break;
            }
            if (got != AVERROR(EAGAIN))
                throw MediaError(u"decode the sound"_s, got);
            if (inputDone) {
                decoderDone = true;
                break;
            }
            for (;;) {
                const int read = av_read_frame(input.get(), packet);
                if (read < 0) {
                    inputDone = true;
                    avcodec_send_packet(codec, nullptr);
                    break;
                }
                const bool ours = packet->stream_index == stream;
                if (ours)
                    avcodec_send_packet(codec, packet);  // a damaged packet is skipped
                av_packet_unref(packet);
                if (ours)
                    break;
            }
        }
        return false;
    }
};

AudioTrackReader::AudioTrackReader(const QString& path) : d(std::make_unique<State>())
{
    d->input = openMediaInput(path);
    d->stream = firstAudioStream(d->input.get());
    if (d->stream < 0)
        throw MediaError(u"open"_s, u"no sound in the file"_s);
    AVStream* stream = d->input->streams[d->stream];
    for (unsigned i = 0; i < d->input->nb_streams; ++i)
        if (int(i) != d->stream)
            d->input->streams[i]->discard = AVDISCARD_ALL;  // the demuxer skips the picture's packets
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        throw MediaError(u"open the sound"_s, u"no decoder"_s);
    d->codec = avcodec_alloc_context3(decoder);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->codec || !d->packet || !d->frame)
        throw MediaError(u"open the sound"_s, AVERROR(ENOMEM));
    if (const int code = avcodec_parameters_to_context(d->codec, stream->codecpar); code < 0)
        throw MediaError(u"open the sound"_s, code);
    d->codec->pkt_timebase = stream->time_base;
    if (const int code = avcodec_open2(d->codec, decoder, nullptr); code < 0)
        throw MediaError(u"open the sound"_s, code);
    d->rate = d->codec->sample_rate;
    d->channels = std::clamp(d->codec->ch_layout.nb_channels, 1, 2);
    d->timeBase = av_q2d(stream->time_base);
    if (d->rate <= 0)
        throw MediaError(u"open the sound"_s, u"no sample rate"_s);
    d->next = streamStart(d->input.get(), d->stream);
}

AudioTrackReader::~AudioTrackReader() = default;

int AudioTrackReader::sampleRate() const { return d->rate; }

int AudioTrackReader::channels() const { return d->channels; }

void AudioTrackReader::seek(double time)
{
    const double start = streamStart(d->input.get(), d->stream);
    const auto target = qint64(std::floor(std::max(start, time - preRoll) / d->timeBase));
    if (const int code = av_seek_frame(d->input.get(), d->stream, target, AVSEEK_FLAG_BACKWARD); code < 0) {
        // Some files only seek by bytes from the start: then read from the top.
        if (const int again = avformat_seek_file(d->input.get(), d->stream, 0, 0, 0, AVSEEK_FLAG_BYTE); again < 0)
            throw MediaError(u"seek the sound"_s, code);
    }
    avcodec_flush_buffers(d->codec);
    d->inputDone = d->decoderDone = false;
    d->pending.clear();
    d->pendingAt = 0;
    d->skipUntil = time;
    d->next = std::max(start, time - preRoll);
}

qsizetype AudioTrackReader::read(std::vector<float>& out, qsizetype frames)
{
    const int ch = d->channels;
    while (qsizetype(d->pending.size()) - d->pendingAt < frames * ch) {
        if (!d->decodeMore())
            break;
    }
    const qsizetype available = (qsizetype(d->pending.size()) - d->pendingAt) / ch;
    const qsizetype n = std::min(frames, available);
    out.insert(out.end(), d->pending.begin() + d->pendingAt, d->pending.begin() + d->pendingAt + n * ch);
    d->pendingAt += n * ch;
    if (d->pendingAt == qsizetype(d->pending.size())) {
        d->pending.clear();
        d->pendingAt = 0;
    }
    return n;
}
