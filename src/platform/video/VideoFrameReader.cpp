#include "platform/video/VideoFrameReader.h"

#include "platform/media/MediaError.h"

#include <QFile>
#include <QScopeGuard>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <optional>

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

namespace {

// Which pictures readAt decodes, worked out from the container's index of every frame
// before any is decoded. Frames follow in decode order, which is their display order
// (no reordering), and each depends only on those since its key frame. Each time gets
// the picture shown at it; the last time of each run from a key frame to the next
// takes, within its tolerance, the next key frame or else the earliest frame it may,
// so that the frames after it up to the next key frame are never decoded.
struct Plan {
    std::vector<int64_t> stamps;                // every frame's timestamp, decode order
    std::vector<bool> decode;                   // whether it is decoded
    std::vector<std::optional<int64_t>> choice;  // each time's frame, by its timestamp
};

std::optional<Plan> planFor(AVStream* s, double timeBase, double start, double duration,
                            const std::vector<double>& times, double tolerance)
{
    const int n = avformat_index_get_entries_count(s);
    // Only an index of every frame will do (MOV and MP4 have one), of a track without reordering.
    if (n <= 0 || s->codecpar->video_delay > 0 || (s->nb_frames > 0 && int64_t(n) != s->nb_frames))
        return std::nullopt;
    Plan plan;
    const auto frames = static_cast<size_t>(n);
    std::vector<double> at(frames);
    std::vector<bool> key(frames), shown(frames);
    for (int i = 0; i < n; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(s, i);
        if (!e || e->timestamp == AV_NOPTS_VALUE || (i > 0 && e->timestamp <= plan.stamps.back()))
            return std::nullopt;
        plan.stamps.push_back(e->timestamp);
        at[size_t(i)] = double(e->timestamp) * timeBase - start;
        key[size_t(i)] = (e->flags & AVINDEX_KEYFRAME) != 0;
        shown[size_t(i)] = (e->flags & AVINDEX_DISCARD_FRAME) == 0;
    }
    // Without a frame count (a fragmented file), the index must reach the end and hold more than key frames.
    if (s->nb_frames <= 0
        && (at.back() < duration - 1.0 || std::all_of(key.begin(), key.end(), [](bool k) { return k; })))
        return std::nullopt;
    // Each frame's run: the last key frame at or before it (frames before the first key frame count as a run).
    std::vector<int> run(frames);
    for (int i = 0, current = 0; i < n; ++i) {
        if (key[size_t(i)])
            current = i;
        run[size_t(i)] = current;
    }
    // The picture shown at each time: the last shown frame at or before it (a picture
    // lasts until the next, and the last to the track's end, past which only within the
    // tolerance), else, before the first, the first after it within the tolerance; -1 for none.
    std::vector<int> choice(times.size(), -1);
    int last = -1;  // the last shown frame at or before the time
    int i = 0;
    for (size_t t = 0; t < times.size(); ++t) {
        for (; i < n && at[size_t(i)] <= times[t] + 1e-9; ++i)
            if (shown[size_t(i)])
                last = i;
        int after = i;
        while (after < n && !shown[size_t(after)])
            ++after;
        if (last >= 0 && (i < n || duration <= 0 || times[t] <= duration || at[size_t(last)] >= times[t] - tolerance))
            choice[t] = last;
        else if (after < n && at[size_t(after)] <= times[t] + tolerance)
            choice[t] = after;
    }
    // The last time served from each run: the next key frame when within its tolerance,
    // else the earliest shown frame of its run within it (never before the time before).
    size_t t = 0;
    while (t < times.size()) {
        if (choice[t] < 0) {
            ++t;
            continue;
        }
        const int r = run[size_t(choice[t])];
        size_t end = t;  // one past the last time served from run r
        while (end < times.size() && (choice[end] < 0 || run[size_t(choice[end])] == r))
            ++end;
        size_t lastTime = end;
        while (lastTime > t && choice[lastTime - 1] < 0)
            --lastTime;
        --lastTime;
        int next = choice[lastTime] + 1;  // the next run's key frame
        while (next < n && !key[size_t(next)])
            ++next;
        const double w = times[lastTime];
        if (next < n && shown[size_t(next)] && std::abs(at[size_t(next)] - w) <= tolerance) {
            choice[lastTime] = next;  // it now belongs to the next run; this run's new last is looked at again
            continue;
        }
        int earliest = r;
        while (earliest < choice[lastTime]
               && (!shown[size_t(earliest)] || at[size_t(earliest)] < w - tolerance))
            ++earliest;
        int before = -1;  // the frame the time before took
        for (size_t b = lastTime; b-- > 0;)
            if (choice[b] >= 0) {
                before = choice[b];
                break;
            }
        choice[lastTime] = std::max(earliest, before);
        t = end;
    }
    // Decoded: every frame of a run up to the last one it hands.
    plan.decode.assign(frames, false);
    plan.choice.assign(times.size(), std::nullopt);
    for (size_t c = 0; c < times.size(); ++c) {
        if (choice[c] < 0)
            continue;
        for (int f = choice[c]; f >= run[size_t(choice[c])] && !plan.decode[size_t(f)]; --f)
            plan.decode[size_t(f)] = true;
        plan.choice[c] = plan.stamps[size_t(choice[c])];
    }
    return plan;
}

}  // namespace

void VideoFrameReader::readAt(const std::vector<double>& times, double tolerance,
                              const std::function<bool(const Frame&)>& visit)
{
    decoded_ = 0;
    if (times.empty())
        return;
    const std::optional<Plan> plan =
        planFor(d->input->streams[d->stream], d->timeBase, d->start, duration(), times, tolerance);
    // While planned, only the plan's frames are decoded and each time gets the one it chose;
    // a packet the index does not foretell ends that: from there every frame is decoded and
    // each time gets the picture shown at it.
    bool planned = plan.has_value();
    FramePtr held(av_frame_alloc());
    FramePtr current(av_frame_alloc());
    FramePtr converted(av_frame_alloc());
    SwsContext* toYuv = nullptr;
    bool haveHeld = false;
    size_t target = 0;
    bool going = true;
    const auto hand = [&](AVFrame* f, double shownAt) {
        if (AVFrame* usable = usableFrame(f, converted.get(), &toYuv))
            going = handOver(usable, shownAt, visit);
    };
    // Each decoded frame, in order.
    const auto offer = [&](AVFrame* f) {
        ++decoded_;
        if (planned) {
            const int64_t stamp = f->pkt_dts;  // the index's timestamps are the packets' decode times
            for (; going && target < times.size(); ++target) {
                const std::optional<int64_t>& chosen = plan->choice[target];
                if (chosen && *chosen > stamp)
                    break;
                if (chosen && *chosen == stamp)
                    hand(f, times[target]);
            }
        } else {
            const double t = d->timeOf(f);
            for (; going && target < times.size() && t > times[target] + 1e-9; ++target) {
                const double want = times[target];
                if (haveHeld)
                    hand(held.get(), want);
                else if (t <= want + tolerance)
                    hand(f, want);
            }
        }
        av_frame_unref(held.get());
        av_frame_move_ref(held.get(), f);
        haveHeld = true;
    };
    const auto receive = [&] {
        while (going && target < times.size()) {
            const int got = avcodec_receive_frame(d->decoder, current.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, u"decode the video"_s);
            offer(current.get());
        }
    };
    AVPacket* packet = av_packet_alloc();
    const auto cleanUp = qScopeGuard([&] {
        av_packet_free(&packet);
        sws_freeContext(toYuv);
    });
    size_t number = 0;  // of the track's packets read
    int read = 0;
    while (going && target < times.size() && (read = av_read_frame(d->input, packet)) >= 0) {
        if (packet->stream_index == d->stream) {
            const size_t at = number++;
            if (planned && (at >= plan->stamps.size() || packet->dts != plan->stamps[at]))
                planned = false;
            if (!planned || plan->decode[at]) {
                avcodec_send_packet(d->decoder, packet);  // a broken packet: the next one may still decode
                receive();
            }
        }
        av_packet_unref(packet);
    }
    if (going && target < times.size() && read < 0) {
        avcodec_send_packet(d->decoder, nullptr);  // drain
        receive();
    }
    // The times after the last frame: it, up to the track's end, and past it within their tolerance.
    const double end = duration();
    for (; going && haveHeld && !planned && target < times.size(); ++target)
        if (end <= 0 || times[target] <= end || d->timeOf(held.get()) >= times[target] - tolerance)
            hand(held.get(), times[target]);
}

AVFrame* VideoFrameReader::usableFrame(AVFrame* f, AVFrame* converted, SwsContext** toYuv)
{
    // Only 8-bit planar YUV has its luma as plane 0; anything else is converted first.
    const auto format = AVPixelFormat(f->format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUV422P
        || format == AV_PIX_FMT_YUV444P || format == AV_PIX_FMT_NV12)
        return f;
    *toYuv = sws_getCachedContext(*toYuv, f->width, f->height, format, f->width, f->height, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    av_frame_unref(converted);
    converted->format = AV_PIX_FMT_YUV420P;
    converted->width = f->width;
    converted->height = f->height;
    if (!*toYuv || av_frame_get_buffer(converted, 0) < 0)
        return nullptr;
    sws_scale(*toYuv, f->data, f->linesize, 0, f->height, converted->data, converted->linesize);
    converted->best_effort_timestamp = f->best_effort_timestamp;
    converted->pts = f->pts;
    return converted;
}

bool VideoFrameReader::handOver(const AVFrame* f, double shownAt, const std::function<bool(const Frame&)>& visit)
{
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
