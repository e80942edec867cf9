#include "platform/media/AudioFileReader.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"

#include <QFile>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

using namespace Qt::StringLiterals;

struct AudioFileReader::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    int outputRate = 16000;
    bool inputDone = false;   // every packet handed to the decoder
    bool decoderDone = false; // every frame taken from it
    bool flushed = false;     // the resampler's tail taken
    double position = 0;      // where the last decoded frame ends

    double streamStart() const
    {
        const AVStream* stream = format->streams[streamIndex];
        return stream->start_time == AV_NOPTS_VALUE ? 0 : double(stream->start_time) * av_q2d(stream->time_base);
    }

    void noteFrame(const AVFrame* decoded)
    {
        const qint64 pts = decoded->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE || decoded->sample_rate <= 0)
            return;
        const double start = double(pts) * av_q2d(format->streams[streamIndex]->time_base) - streamStart();
        position = std::max(position, start + double(decoded->nb_samples) / decoded->sample_rate);
    }

    ~State()
    {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    void convert(AVFrame* input, std::vector<qint16>& out)
    {
        if (!resampler) {
            AVChannelLayout mono{};  // not AV_CHANNEL_LAYOUT_MONO, whose initialiser leaves a field out
            av_channel_layout_default(&mono, 1);
            if (const int code = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, outputRate,
                                                     &input->ch_layout, AVSampleFormat(input->format),
                                                     input->sample_rate, 0, nullptr);
                code < 0)
                throw MediaError(u"convert"_s, code);
            if (const int code = swr_init(resampler); code < 0)
                throw MediaError(u"convert"_s, code);
        }
        const int inFrames = input ? input->nb_samples : 0;
        const int room = swr_get_out_samples(resampler, inFrames);
        if (room <= 0)
            return;
        const size_t start = out.size();
        out.resize(start + size_t(room));
        auto* target = reinterpret_cast<uint8_t*>(out.data() + start);
        const int made = swr_convert(resampler, &target, room,
                                     input ? const_cast<const uint8_t**>(input->extended_data) : nullptr, inFrames);
        if (made < 0)
            throw MediaError(u"convert"_s, made);
        out.resize(start + size_t(made));
    }
};

AudioFileReader::AudioFileReader(const QString& path, int outputRate) : state_(std::make_unique<State>())
{
    MediaLog::quiet();
    State& s = *state_;
    s.outputRate = outputRate;
    const QByteArray url = QFile::encodeName(path);
    if (const int code = avformat_open_input(&s.format, url.constData(), nullptr, nullptr); code < 0)
        throw MediaError(u"open"_s, code);
    if (const int code = avformat_find_stream_info(s.format, nullptr); code < 0)
        throw MediaError(u"open"_s, code);
    const AVCodec* decoder = nullptr;
    s.streamIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (s.streamIndex < 0 || !decoder)
        throw MediaError(u"open"_s, u"no sound in the file"_s);
    s.codec = avcodec_alloc_context3(decoder);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.codec || !s.packet || !s.frame)
        throw MediaError(u"open"_s, AVERROR(ENOMEM));
    if (const int code = avcodec_parameters_to_context(s.codec, s.format->streams[s.streamIndex]->codecpar); code < 0)
        throw MediaError(u"open decoder"_s, code);
    if (const int code = avcodec_open2(s.codec, decoder, nullptr); code < 0)
        throw MediaError(u"open decoder"_s, code);
}

AudioFileReader::~AudioFileReader() = default;

int AudioFileReader::sampleRate() const { return state_->codec->sample_rate; }

int AudioFileReader::channels() const { return state_->codec->ch_layout.nb_channels; }

std::optional<double> AudioFileReader::duration() const
{
    const State& s = *state_;
    const AVStream* stream = s.format->streams[s.streamIndex];
    double seconds = 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        seconds = double(stream->duration) * av_q2d(stream->time_base);
    else if (s.format->duration != AV_NOPTS_VALUE && s.format->duration > 0)
        seconds = double(s.format->duration) / AV_TIME_BASE;
    if (!(seconds > 0) || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

std::vector<qint16> AudioFileReader::next()
{
    State& s = *state_;
    std::vector<qint16> out;
    while (out.empty()) {
        if (s.decoderDone) {
            if (s.flushed || !s.resampler)
                return out;
            s.flushed = true;
            s.convert(nullptr, out);
            return out;
        }
        const int got = avcodec_receive_frame(s.codec, s.frame);
        if (got == 0) {
            s.noteFrame(s.frame);
            s.convert(s.frame, out);
            av_frame_unref(s.frame);
            continue;
        }
        if (got == AVERROR_EOF) {
            s.decoderDone = true;
            continue;
        }
        if (got != AVERROR(EAGAIN))
            throw MediaError(u"decode"_s, got);
        if (s.inputDone)
            throw MediaError(u"decode"_s, got);
        // The decoder wants more: hand it the next packet of our stream, or the end.
        for (;;) {
            const int read = av_read_frame(s.format, s.packet);
            if (read == AVERROR_EOF) {
                s.inputDone = true;
                if (const int code = avcodec_send_packet(s.codec, nullptr); code < 0 && code != AVERROR_EOF)
                    throw MediaError(u"decode"_s, code);
                break;
            }
            if (read < 0)
                throw MediaError(u"read"_s, read);
            const bool ours = s.packet->stream_index == s.streamIndex;
            const int sent = ours ? avcodec_send_packet(s.codec, s.packet) : 0;
            av_packet_unref(s.packet);
            if (sent < 0 && sent != AVERROR_INVALIDDATA)
                throw MediaError(u"decode"_s, sent);
            if (ours)
                break;
        }
    }
    return out;
}

std::vector<qint16> AudioFileReader::readAll()
{
    std::vector<qint16> all;
    for (auto chunk = next(); !chunk.empty(); chunk = next())
        all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

void AudioFileReader::seek(double seconds)
{
    State& s = *state_;
    const AVStream* stream = s.format->streams[s.streamIndex];
    const auto target = qint64((std::max(0.0, seconds) + s.streamStart()) / av_q2d(stream->time_base));
    if (const int code = av_seek_frame(s.format, s.streamIndex, target, AVSEEK_FLAG_BACKWARD); code < 0)
        throw MediaError(u"seek"_s, code);
    avcodec_flush_buffers(s.codec);
    swr_free(&s.resampler);  // its buffered tail belongs to the old place
    s.inputDone = s.decoderDone = s.flushed = false;
    s.position = 0;
}

double AudioFileReader::position() const { return state_->position; }

std::optional<double> AudioFileReader::duration(const QString& path)
{
    try {
        return AudioFileReader(path).duration();
    } catch (const MediaError&) {
        return std::nullopt;
    }
}
