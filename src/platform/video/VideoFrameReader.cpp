#include "platform/video/VideoFrameReader.h"

#include "platform/media/MediaError.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void check(int code, const QString& step)
{
    if (code < 0)
        throw MediaError(step, code);
}

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

}  // namespace

struct VideoFrameReader::Impl {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    double timeBase = 0;
    double start = 0;
    SwsContext* toImage = nullptr;
    SwsContext* toGray = nullptr;

    ~Impl()
    {
        sws_freeContext(toImage);
        sws_freeContext(toGray);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }

    double timeOf(const AVFrame* f) const
    {
        const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        return pts == AV_NOPTS_VALUE ? 0 : double(pts) * timeBase - start;
    }

    // Feeds packets until a frame comes out; false at the end of the track.
    bool next(AVFrame* out)
    {
        for (;;) {
            const int got = avcodec_receive_frame(decoder, out);
            if (got == 0)
                return true;
            if (got == AVERROR_EOF)
                return false;
            if (got != AVERROR(EAGAIN))
                check(got, u"decode the video"_s);
            AVPacket* packet = av_packet_alloc();
            int read = 0;
            while ((read = av_read_frame(input, packet)) >= 0 && packet->stream_index != stream)
                av_packet_unref(packet);
            if (read < 0)
                avcodec_send_packet(decoder, nullptr);  // drain
            else
                avcodec_send_packet(decoder, packet);  // a broken packet: the next one may still decode
            av_packet_free(&packet);
        }
    }
};

VideoFrameReader::VideoFrameReader(const QString& path) : d(std::make_unique<Impl>())
{
    check(avformat_open_input(&d->input, QFile::encodeName(path).constData(), nullptr, nullptr), u"open "_s + path);
    check(avformat_find_stream_info(d->input, nullptr), u"read "_s + path);
    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->stream < 0 || !codec)
        throw MediaError(u"read "_s + path, u"no video track"_s);
    const AVStream* s = d->input->streams[d->stream];
    d->timeBase = av_q2d(s->time_base);
    d->start = s->start_time != AV_NOPTS_VALUE ? double(s->start_time) * d->timeBase : 0;
    d->decoder = avcodec_alloc_context3(codec);
    check(avcodec_parameters_to_context(d->decoder, s->codecpar), u"read "_s + path);
    d->decoder->thread_count = 1;  // one core: the work runs beside the app's other jobs
    // Frames are read for their slides, not watched: the deblocking pass costs a third of the
    // decoding and changes little of what a grid or a slide image shows.
    d->decoder->skip_loop_filter = AVDISCARD_ALL;
    d->decoder->flags2 |= AV_CODEC_FLAG2_FAST;
    check(avcodec_open2(d->decoder, codec, nullptr), u"open the video decoder"_s);
}

VideoFrameReader::~VideoFrameReader() = default;

double VideoFrameReader::duration() const
{
    const AVStream* s = d->input->streams[d->stream];
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        return double(s->duration) * d->timeBase;
    if (d->input->duration != AV_NOPTS_VALUE && d->input->duration > 0)
        return double(d->input->duration) / AV_TIME_BASE;
    return 0;
}

QSize VideoFrameReader::size() const
{
    const AVCodecParameters* p = d->input->streams[d->stream]->codecpar;
    return {p->width, p->height};
}

QImage VideoFrameReader::Frame::image() const
{
    const auto* f = static_cast<const AVFrame*>(frame_);
    if (!f || !reader_)
        return {};
    Impl& impl = *reader_->d;
    impl.toImage = sws_getCachedContext(impl.toImage, f->width, f->height, AVPixelFormat(f->format), f->width,
                                        f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!impl.toImage)
        return {};
    QImage out(f->width, f->height, QImage::Format_RGB32);
    uint8_t* planes[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(impl.toImage, f->data, f->linesize, 0, f->height, planes, strides);
    return out;
}

void VideoFrameReader::readAt(const std::vector<double>& times, double tolerance,
                              const std::function<bool(const Frame&)>& visit)
{
    if (times.empty())
        return;
    FramePtr held(av_frame_alloc());
    FramePtr current(av_frame_alloc());
    bool haveHeld = false;
    size_t target = 0;
    const auto hand = [&](const AVFrame* f, double shownAt) {
        Frame out;
        out.time = d->timeOf(f);
        out.shownAt = shownAt;
        out.luma = f->data[0];
        out.width = f->width;
        out.height = f->height;
        out.stride = f->linesize[0];
        out.frame_ = f;
        out.reader_ = this;
        return visit(out);
    };
    // Only 8-bit planar YUV has its luma as plane 0; anything else is converted first.
    FramePtr converted(av_frame_alloc());
    SwsContext* toYuv = nullptr;
    const auto usable = [&](AVFrame* f) -> AVFrame* {
        const auto format = AVPixelFormat(f->format);
        if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUV422P
            || format == AV_PIX_FMT_YUV444P || format == AV_PIX_FMT_NV12)
            return f;
        toYuv = sws_getCachedContext(toYuv, f->width, f->height, format, f->width, f->height, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
        av_frame_unref(converted.get());
        converted->format = AV_PIX_FMT_YUV420P;
        converted->width = f->width;
        converted->height = f->height;
        if (!toYuv || av_frame_get_buffer(converted.get(), 0) < 0)
            return nullptr;
        sws_scale(toYuv, f->data, f->linesize, 0, f->height, converted->data, converted->linesize);
        converted->best_effort_timestamp = f->best_effort_timestamp;
        converted->pts = f->pts;
        return converted.get();
    };
    bool going = true;
    while (going && target < times.size() && d->next(current.get())) {
        const double t = d->timeOf(current.get());
        while (going && target < times.size() && t > times[target] + 1e-9) {
            const double want = times[target];
            if (haveHeld) {
                if (AVFrame* f = usable(held.get()))
                    going = hand(f, want);
            } else if (t <= want + tolerance) {
                if (AVFrame* f = usable(current.get()))
                    going = hand(f, want);
            }
            ++target;
        }
        av_frame_unref(held.get());
        av_frame_move_ref(held.get(), current.get());
        haveHeld = true;
    }
    // The last picture lasts to the track's end.
    while (going && haveHeld && target < times.size()) {
        if (AVFrame* f = usable(held.get()))
            going = hand(f, times[target]);
        ++target;
    }
    sws_freeContext(toYuv);
}

QImage VideoFrameReader::grayAt(double time, int maxSide, double tolerance)
{
    const int64_t at = int64_t((time + d->start) / d->timeBase);
    if (av_seek_frame(d->input, d->stream, at, AVSEEK_FLAG_BACKWARD) < 0)
        return {};
    avcodec_flush_buffers(d->decoder);
    FramePtr frame(av_frame_alloc());
    FramePtr best(av_frame_alloc());
    bool have = false;
    // From the key frame before the time, decode up to the frame shown at it.
    while (d->next(frame.get())) {
        const double t = d->timeOf(frame.get());
        if (have && t > time + 1e-9)
            break;
        av_frame_unref(best.get());
        av_frame_move_ref(best.get(), frame.get());
        have = true;
        if (t >= time - tolerance)
            break;  // close enough: no need to decode on to the exact time
    }
    if (!have)
        return {};
    const double scale = std::min(1.0, double(maxSide) / std::max(best->width, best->height));
    const int w = std::max(1, int(std::lround(best->width * scale)));
    const int h = std::max(1, int(std::lround(best->height * scale)));
    d->toGray = sws_getCachedContext(d->toGray, best->width, best->height, AVPixelFormat(best->format), w, h,
                                     AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr);
    if (!d->toGray)
        return {};
    QImage out(w, h, QImage::Format_Grayscale8);
    uint8_t* planes[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(d->toGray, best->data, best->linesize, 0, best->height, planes, strides);
    return out;
}
