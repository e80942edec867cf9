#include "platform/screen/VideoFileWriter.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"
#include "platform/screen/VideoPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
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
    AVPacket* packet = nullptr;
    AVPacket* held = nullptr;  // the last packet, written once the next one tells its duration
    std::optional<double> last;
    int64_t fragmentStart = 0;  // in the stream's time base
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
        av_packet_free(&packet);
        av_packet_free(&held);
        open = false;
    }

    void write(AVPacket* next)
    {
        if (held->data) {
            held->duration = next ? std::max<int64_t>(next->pts - held->pts, 1) : 1;
            const int64_t end = held->pts + held->duration;
            check(av_interleaved_write_frame(output, held), u"write the screen video"_s);
            // A fragment once the pictures written since the last one cover its length: the screen
            // may stand still for minutes, so the cut follows the pictures' times, not their arrival.
            if (next && double(end - fragmentStart) * av_q2d(stream->time_base) >= settings.fragmentSeconds) {
                check(av_write_frame(output, nullptr), u"write the screen video"_s);
                fragmentStart = end;
            }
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
        if (d->output->oformat->flags & AVFMT_GLOBALHEADER)
            d->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(d->encoder->priv_data, "preset", preset, 0);
        av_opt_set(d->encoder->priv_data, "tune", "zerolatency", 0);
        // One frame thread: a picture comes out as soon as it went in, even when no other follows
        // for a while (a still screen); two threads share the work inside each picture.
        av_opt_set(d->encoder->priv_data, "x265-params",
                   ("log-level=error:frame-threads=1:pools=2:keyint=" + QByteArray::number(settings.keyFrameInterval))
                       .constData(),
                   0);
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
        // A moov without samples first, then self-contained fragments, cut by write(): what was
        // written survives a crash.
        av_dict_set(&options, "movflags", "+empty_moov+default_base_moof+frag_custom", 0);
        const int header = avformat_write_header(d->output, &options);
        av_dict_free(&options);
        check(header, u"start the screen video"_s);
        avio_flush(d->output->pb);  // the file is a movie from its first moment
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

bool VideoFileWriter::append(const std::shared_ptr<const VideoPicture>& picture, double time)
{
    if (!d->open || !picture || (d->last && time <= *d->last)
        || picture->size() != QSize(d->encoder->width, d->encoder->height))
        return false;
    const int64_t pts = std::llround(time * timeBase.den / timeBase.num);
    if (d->last && pts <= std::llround(*d->last * timeBase.den / timeBase.num))
        return false;
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return false;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = picture->size().width();
    frame->height = picture->size().height();
    frame->data[0] = const_cast<uint8_t*>(picture->y());
    frame->data[1] = const_cast<uint8_t*>(picture->u());
    frame->data[2] = const_cast<uint8_t*>(picture->v());
    frame->linesize[0] = picture->strideY();
    frame->linesize[1] = picture->strideUV();
    frame->linesize[2] = picture->strideUV();
    // The frame holds the picture instead of a copy of it; the last reference lets it go.
    auto* holder = new std::shared_ptr<const VideoPicture>(picture);
    frame->buf[0] = av_buffer_create(
        const_cast<uint8_t*>(picture->data()), picture->byteSize(),
        [](void* opaque, uint8_t*) { delete static_cast<std::shared_ptr<const VideoPicture>*>(opaque); }, holder,
        AV_BUFFER_FLAG_READONLY);
    if (!frame->buf[0]) {
        delete holder;
        av_frame_free(&frame);
        return false;
    }
    frame->pts = pts;
    bool sent = true;
    try {
        check(avcodec_send_frame(d->encoder, frame), u"encode the screen video"_s);
        d->drain(false);
    } catch (const MediaError&) {
        sent = false;
    }
    av_frame_free(&frame);
    if (sent)
        d->last = time;
    return sent;
}

bool VideoFileWriter::append(const QImage& image, double time)
{
    if (!d->open || image.isNull())
        return false;
    auto picture = std::make_shared<VideoPicture>(QSize(d->encoder->width, d->encoder->height));
    picture->fill(image);
    return append(std::shared_ptr<const VideoPicture>(std::move(picture)), time);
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
