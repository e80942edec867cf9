#include "platform/screen/VideoFileWriter.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QFile>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr AVRational timeBase{1, 90000};

// Fast enough for 1080p at 15 frames a second on two cores; no frame waits for a later one.
constexpr const char* preset = "ultrafast";

void check(int code, const QString& step)
{
    if (code < 0)
        throw MediaError(step, code);
}

}  // namespace

struct VideoFileWriter::Impl {
    QString path;
    Settings settings;
    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVPacket* held = nullptr;  // the last packet, written once the next one tells its duration
    SwsContext* scaler = nullptr;
    QSize scalerSource;
    std::optional<double> last;
    bool open = false;  // the header is written and nothing ended it

    ~Impl() { release(); }

    void release()
    {
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE))
                avio_closep(&output->pb);
            avformat_free_context(output);
            output = nullptr;
        }
        avcodec_free_context(&encoder);
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_packet_free(&held);
        sws_freeContext(scaler);
        scaler = nullptr;
        open = false;
    }

    void write(AVPacket* next)
    {
        if (held->data) {
            held->duration = next ? std::max<int64_t>(next->pts - held->pts, 1) : 1;
            check(av_interleaved_write_frame(output, held), u"write the screen video"_s);
        }
        if (next)
            av_packet_move_ref(held, next);
    }

    // Everything the encoder has ready; with `flushing`, everything it holds.
    void drain(bool flushing)
    {
        for (;;) {
            const int got = avcodec_receive_packet(encoder, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                break;
            check(got, u"encode the screen video"_s);
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            write(packet);
        }
        if (flushing)
            write(nullptr);
    }
};

VideoFileWriter::VideoFileWriter(const QString& path, const Settings& settings) : d(std::make_unique<Impl>())
{
    MediaLog::quiet();
    d->path = path;
    d->settings = settings;
    QFile::remove(path);
    const QByteArray file = QFile::encodeName(path);
    try {
        check(avformat_alloc_output_context2(&d->output, nullptr, "mov", file.constData()),
              u"create the screen video"_s);
        const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
        if (!codec)
            throw MediaError(u"create the screen video"_s, u"no HEVC encoder"_s);
        d->encoder = avcodec_alloc_context3(codec);
        d->encoder->width = settings.size.width();
        d->encoder->height = settings.size.height();
        d->encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        d->encoder->time_base = timeBase;
        d->encoder->framerate = {settings.frameRate, 1};
        d->encoder->bit_rate = settings.bitRate;
        d->encoder->gop_size = settings.keyFrameInterval;
        d->encoder->max_b_frames = 0;
        d->encoder->thread_count = 2;
        if (d->output->oformat->flags & AVFMT_GLOBALHEADER)
            d->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(d->encoder->priv_data, "preset", preset, 0);
        av_opt_set(d->encoder->priv_data, "tune", "zerolatency", 0);
        av_opt_set(d->encoder->priv_data, "x265-params",
                   ("log-level=error:pools=2:keyint=" + QByteArray::number(settings.keyFrameInterval)).constData(), 0);
        check(avcodec_open2(d->encoder, codec, nullptr), u"open the HEVC encoder"_s);

        d->stream = avformat_new_stream(d->output, nullptr);
        check(avcodec_parameters_from_context(d->stream->codecpar, d->encoder), u"create the screen video"_s);
        d->stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        d->stream->time_base = timeBase;
        d->stream->avg_frame_rate = {settings.frameRate, 1};
        check(avio_open(&d->output->pb, file.constData(), AVIO_FLAG_WRITE), u"create the screen video"_s);
        // A still screen makes fragments smaller than the write buffer: each goes to the file at once.
        d->output->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        AVDictionary* options = nullptr;
        // A moov without samples first, then self-contained fragments: what was written survives a crash.
        av_dict_set(&options, "movflags", "+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", QByteArray::number(qint64(settings.fragmentSeconds * 1e6)).constData(), 0);
        const int header = avformat_write_header(d->output, &options);
        av_dict_free(&options);
        check(header, u"start the screen video"_s);
        avio_flush(d->output->pb);  // the file is a movie from its first moment
        d->frame = av_frame_alloc();
        d->frame->format = AV_PIX_FMT_YUV420P;
        d->frame->width = settings.size.width();
        d->frame->height = settings.size.height();
        check(av_frame_get_buffer(d->frame, 0), u"create the screen video"_s);
        d->packet = av_packet_alloc();
        d->held = av_packet_alloc();
        d->open = true;
    } catch (...) {
        d->release();
        QFile::remove(path);
        throw;
    }
}

VideoFileWriter::~VideoFileWriter()
{
    if (d->open)
        cancel();
}

bool VideoFileWriter::append(const QImage& picture, double time)
{
    if (!d->open || (d->last && time <= *d->last) || picture.isNull())
        return false;
    const QImage image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    if (!d->scaler || d->scalerSource != image.size()) {
        sws_freeContext(d->scaler);
        // A window that changed its size is scaled into the same frame.
        d->scaler = sws_getContext(image.width(), image.height(), AV_PIX_FMT_BGRA, d->frame->width, d->frame->height,
                                   AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        d->scalerSource = image.size();
        if (!d->scaler)
            return false;
    }
    if (av_frame_make_writable(d->frame) < 0)
        return false;
    const uint8_t* source[] = {image.constBits()};
    const int stride[] = {int(image.bytesPerLine())};
    sws_scale(d->scaler, source, stride, 0, image.height(), d->frame->data, d->frame->linesize);
    d->frame->pts = std::llround(time * timeBase.den / timeBase.num);
    if (d->last && d->frame->pts <= std::llround(*d->last * timeBase.den / timeBase.num))
        return false;
    try {
        check(avcodec_send_frame(d->encoder, d->frame), u"encode the screen video"_s);
        d->drain(false);
    } catch (const MediaError&) {
        return false;
    }
    d->last = time;
    return true;
}

void VideoFileWriter::finish(double end)
{
    if (!d->open)
        throw MediaError(u"finish the screen video"_s, u"not open"_s);
    try {
        check(avcodec_send_frame(d->encoder, nullptr), u"encode the screen video"_s);
        d->drain(false);
        // The last picture lasts to the end.
        if (d->held->data) {
            const int64_t endPts = av_rescale_q(std::llround(end * timeBase.den / timeBase.num), timeBase,
                                                d->stream->time_base);
            d->held->duration = std::max<int64_t>(endPts - d->held->pts, 1);
            check(av_interleaved_write_frame(d->output, d->held), u"write the screen video"_s);
        }
        check(av_write_trailer(d->output), u"finish the screen video"_s);
    } catch (...) {
        d->release();
        throw;
    }
    d->release();
}

void VideoFileWriter::cancel()
{
    d->release();
    QFile::remove(d->path);
}

double VideoFileWriter::lastTime() const { return d->last.value_or(-1); }

const QString& VideoFileWriter::path() const { return d->path; }
