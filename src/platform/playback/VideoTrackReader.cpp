/*
 * Demuxes and decodes one picture track with FFmpeg and copies the frames into Qt video frames.
 * The constructor opens the input and the decoder; after that, seek() goes back to a key frame,
 * land() decodes forward to the frame on screen at a time, and next() carries on from there. All
 * of them share one decoder and the two end flags in State, so each call starts where the last one
 * left off. A landing that drained the decoder needs another seek() before next() yields anything.
 * picture() touches only the cached scaler.
 */
#include "platform/playback/VideoTrackReader.h"

#include "platform/media/MediaError.h"
#include "platform/playback/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QThread>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

void VideoTrackReader::FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

struct VideoTrackReader::State {
    InputPtr input;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scale = nullptr;
    int stream = -1;
    double timeBase = 0;
    // Set once the decoder has been sent the null packet that marks the end of the input; no
    // packet is read after that until seek() clears it.
    bool inputDone = false;
    bool decoderDone = false;

    double packetTime(const AVPacket* p) const
    {
        // Decoding time comes first because packets arrive in that order, while presentation times
        // jump back and forth when frames are reordered. A packet with neither time counts as
        // before any target, so land() sends it to the decoder instead of taking it for the end of
        // its search.
        const qint64 t = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        return t == AV_NOPTS_VALUE ? -1e300 : double(t) * timeBase;
    }
    // The frame's presentation time, or none for a frame without one.
    std::optional<double> frameTime(const AVFrame* f) const
    {
        const qint64 pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (pts == AV_NOPTS_VALUE)
            return std::nullopt;
        return double(pts) * timeBase;
    }

    // Also runs when the reader's constructor throws halfway, so each pointer may still be null
    // here; the three free functions accept that. The input, being a member, outlives this body.
    ~State()
    {
        sws_freeContext(scale);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
};

VideoTrackReader::VideoTrackReader(const QString& path) : d(std::make_unique<State>())
{
    d->input = openMediaInput(path);
    d->stream = firstVideoStream(d->input.get());
    if (d->stream < 0)
        throw MediaError(u"open"_s, u"no picture in the file"_s);
    // The demuxer may drop the packets of the other streams. next() and land() check the stream
    // index all the same.
    for (unsigned i = 0; i < d->input->nb_streams; ++i)
        if (int(i) != d->stream)
            d->input->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = d->input->streams[d->stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        throw MediaError(u"open the picture"_s, u"no decoder"_s);
    d->codec = avcodec_alloc_context3(decoder);
    d->packet = av_packet_alloc();
    if (!d->codec || !d->packet)
        throw MediaError(u"open the picture"_s, AVERROR(ENOMEM));
    if (const int code = avcodec_parameters_to_context(d->codec, stream->codecpar); code < 0)
        throw MediaError(u"open the picture"_s, code);
    // The codec parameters carry no time base, so the decoder has to be told the unit of the
    // packet times separately.
    d->codec->pkt_timebase = stream->time_base;
    // Frames on a few cores: a seek decodes up to a key frame interval at once. Beside programs
    // that take every core, four threads took up to 1.8 times as long as eight, fifteen no less.
    d->codec->thread_count = std::clamp(QThread::idealThreadCount(), 1, 8);
    d->codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (const int code = avcodec_open2(d->codec, decoder, nullptr); code < 0)
        throw MediaError(u"open the picture"_s, code);
    d->timeBase = av_q2d(stream->time_base);
}

// Defaulted here because State is an incomplete type in the header.
VideoTrackReader::~VideoTrackReader() = default;

// Turns seconds into stream units, rounded down so that the target never lies past the time: with
// a time base of 1/25, 0.99 s gives 24.75 and so 24. Negative times count as 0.
void VideoTrackReader::seek(double time)
{
    const auto target = qint64(std::floor(std::max(0.0, time) / d->timeBase));
    if (const int code = av_seek_frame(d->input.get(), d->stream, target, AVSEEK_FLAG_BACKWARD); code < 0) {
        // When the seek by time fails, the input is rewound to its first byte, and the caller
        // decodes from there. If that fails too, the error of the first seek is the one thrown.
        if (const int again = avformat_seek_file(d->input.get(), d->stream, 0, 0, 0, AVSEEK_FLAG_BYTE); again < 0)
            throw MediaError(u"seek the picture"_s, code);
    }
    // Drops the frames still held from the old position and ends a drain, without which the
    // decoder would refuse new packets. Both flags must be cleared with it, or next() would return
    // none at once.
    avcodec_flush_buffers(d->codec);
    d->inputDone = d->decoderDone = false;
}

// Asks the decoder first and feeds it only when it has nothing ready, since one packet may yield
// no frame yet. Frames without a time are skipped. After a spent landing decoderDone is already
// set, so this returns none.
std::optional<VideoTrackReader::Decoded> VideoTrackReader::next()
{
    FramePtr frame(av_frame_alloc());
    while (!d->decoderDone) {
        const int got = avcodec_receive_frame(d->codec, frame.get());
        if (got == 0) {
            const std::optional<double> time = d->frameTime(frame.get());
            if (!time) {
                av_frame_unref(frame.get());
                continue;
            }
            return Decoded{*time, std::move(frame)};
        }
        if (got == AVERROR_EOF) {
            d->decoderDone = true;
            break;
        }
        if (got != AVERROR(EAGAIN) || d->inputDone) {
            d->decoderDone = d->inputDone || got != AVERROR(EAGAIN);
            if (d->decoderDone)
                break;
        }
        // Reads on until one packet of this track has gone in or the input ends, then asks the
        // decoder again.
        for (;;) {
            const int read = av_read_frame(d->input.get(), d->packet);
            if (read < 0) {
                d->inputDone = true;
                avcodec_send_packet(d->codec, nullptr);
                break;
            }
            const bool ours = d->packet->stream_index == d->stream;
            if (ours)
                avcodec_send_packet(d->codec, d->packet);  // a broken packet: the next may still decode
            av_packet_unref(d->packet);
            if (ours)
                break;
        }
    }
    return std::nullopt;
}

// Alternates between emptying the decoder and sending it one packet. Each frame at or before the
// time replaces the one kept, so the last of them wins. With frames at 0.00, 0.04 and 0.08 and a
// time of 0.05, the one at 0.04 is kept; 0.08 becomes `after` if wanted, and otherwise its packet
// is never sent.
VideoTrackReader::Landing VideoTrackReader::land(double time, const std::function<bool()>& wantAfter,
                                                 const std::function<bool()>& stop)
{
    Landing out;
    bool sentBefore = false;  // a packet at or before the time went to the decoder
    bool past = false;        // and then one after it
    bool draining = false;
    FramePtr frame(av_frame_alloc());
    for (;;) {
        // Every frame the decoder has ready.
        int got = 0;
        for (;;) {
            got = avcodec_receive_frame(d->codec, frame.get());
            if (got == AVERROR_EOF) {
                d->decoderDone = true;
                // At the track's own end `spent` stays false: there is nothing to seek back for,
                // and next() rightly reports the end.
                out.spent = draining;
                return out;
            }
            if (got != 0)
                break;
            const std::optional<double> t = d->frameTime(frame.get());
            if (!t) {
                // A frame past the time is kept only while there is no other, so a time before the
                // track's start still gets a picture.
                av_frame_unref(frame.get());
            } else if (*t <= time || !out.frame) {
                out.frame = Decoded{*t, std::move(frame)};
                // The old frame has moved into the result; the decoder needs a new one to fill.
                frame.reset(av_frame_alloc());
                if (*t > time && !draining) {
                    // The track starts after the time: its first frame, and the one after when wanted.
                    if (!wantAfter()) {
                        draining = true;
                        avcodec_send_packet(d->codec, nullptr);
                    }
                }
            } else if (!draining) {
                out.after = Decoded{*t, std::move(frame)};
                return out;
            } else {
                av_frame_unref(frame.get());  // decoded from a packet before the time, shown after it
            }
        }
        if ((draining || d->inputDone) && got == AVERROR(EAGAIN)) {
            // Told the input ended, a decoder owes frames or the end; one that has neither is done.
            d->decoderDone = true;
            out.spent = draining;
            return out;
        }
        if (draining || d->inputDone)
            continue;  // until the decoder has given up all it holds (a damaged frame says so, then the next)
        if (stop()) {
            out.stopped = true;
            return out;
        }
        const int read = av_read_frame(d->input.get(), d->packet);
        if (read < 0) {
            d->inputDone = true;
            avcodec_send_packet(d->codec, nullptr);  // the end of the track: what is left comes out
            continue;
        }
        if (d->packet->stream_index != d->stream) {
            av_packet_unref(d->packet);
            continue;
        }
        // Decoding order: once one packet lies past the time, all later ones do too.
        if (sentBefore && !past && d->packetTime(d->packet) > time) {
            past = true;
            if (!wantAfter()) {
                // This packet is thrown away after being read, so the input now stands behind it.
                // That is why `spent` asks for a seek before next().
                av_packet_unref(d->packet);
                draining = true;
                avcodec_send_packet(d->codec, nullptr);
                continue;
            }
        }
        sentBefore = sentBefore || d->packetTime(d->packet) <= time;
        avcodec_send_packet(d->codec, d->packet);  // a broken packet: the next may still decode
        av_packet_unref(d->packet);
    }
}

namespace {

// Goes row by row because the two strides may differ in their padding; only the `bytes` of real
// picture are copied.
void copyPlane(uchar* to, int toStride, const uint8_t* from, int fromStride, int bytes, int rows)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + qsizetype(y) * toStride, from + qsizetype(y) * fromStride, size_t(bytes));
}

QVideoFrame::RotationAngle angleOf(int rotation)
{
    switch (rotation) {
    case 90: return QVideoFrame::Rotation90;
    case 180: return QVideoFrame::Rotation180;
    case 270: return QVideoFrame::Rotation270;
    default: return QVideoFrame::Rotation0;
    }
}

}  // namespace

QVideoFrame VideoTrackReader::picture(const Decoded& decoded, int rotation)
{
    const AVFrame* f = decoded.frame.get();
    // Chroma planes have half the width and height, so both sizes are rounded down to even: 1919
    // becomes 1918. A size of 1 becomes 0 and gives an invalid frame.
    const int w = f->width & ~1;
    const int h = f->height & ~1;
    if (w <= 0 || h <= 0)
        return {};
    QVideoFrameFormat format(QSize(w, h), QVideoFrameFormat::Format_YUV420P);
    format.setColorRange(f->color_range == AVCOL_RANGE_JPEG || f->format == AV_PIX_FMT_YUVJ420P
                             ? QVideoFrameFormat::ColorRange_Full
                             : QVideoFrameFormat::ColorRange_Video);
    // An untagged picture is judged by its height: 1280x720 counts as BT.709, 720x576 as BT.601.
    format.setColorSpace(f->colorspace == AVCOL_SPC_BT709 || (f->colorspace == AVCOL_SPC_UNSPECIFIED && h >= 720)
                             ? QVideoFrameFormat::ColorSpace_BT709
                             : QVideoFrameFormat::ColorSpace_BT601);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Both formats have the layout of the target, so their planes are copied as they are; other
    // formats go through the scaler.
    const bool direct = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    if (direct) {
        copyPlane(frame.bits(0), frame.bytesPerLine(0), f->data[0], f->linesize[0], w, h);
        copyPlane(frame.bits(1), frame.bytesPerLine(1), f->data[1], f->linesize[1], w / 2, h / 2);
        copyPlane(frame.bits(2), frame.bytesPerLine(2), f->data[2], f->linesize[2], w / 2, h / 2);
    } else {
        // Returns the same context while sizes and format stay the same, and otherwise frees it
        // and makes another, so the old pointer must be overwritten.
        d->scale = sws_getCachedContext(d->scale, f->width, f->height, AVPixelFormat(f->format), w, h,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d->scale) {
            frame.unmap();
            return {};
        }
        uint8_t* planes[4] = {frame.bits(0), frame.bits(1), frame.bits(2), nullptr};
        int strides[4] = {frame.bytesPerLine(0), frame.bytesPerLine(1), frame.bytesPerLine(2), 0};
        sws_scale(d->scale, f->data, f->linesize, 0, f->height, planes, strides);
    }
    frame.unmap();
    // Only marks the angle for whoever draws the frame; the planes stay unturned.
    frame.setRotationAngle(angleOf(rotation));
    return frame;
}
