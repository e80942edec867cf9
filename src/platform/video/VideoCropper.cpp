/*
 * Crops a video file in place by decoding it, cutting each frame to the rectangle and encoding the
 * result as HEVC, while the packets of one audio stream are copied without re-encoding. Output
 * goes to a temporary MP4 that replaces the original only after it has been finished and closed.
 * The order of setup matters: the encoder is opened before the output streams are described, and
 * the header is written before the first packet. Errors surface as MediaError, and a file without
 * a decodable video stream returns false.
 */
#include "platform/video/VideoCropper.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// FFmpeg reports errors as negative codes; zero and positive results pass.
void check(int code, const QString& step)
{
    if (code < 0)
        throw MediaError(step, code);
}

// Owns all FFmpeg objects of one run, so that each way out, exceptions included, frees them.
// Members not yet created are null, which the free functions accept.
struct Work {
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVCodecContext* decoder = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    AVPacket* encoded = av_packet_alloc();
    ~Work()
    {
        av_packet_free(&encoded);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        avcodec_free_context(&decoder);
        if (out) {
            // Freeing the output context does not close its file, so that is done first. After a
            // normal finish pb is already null.
            if (out->pb)
                avio_closep(&out->pb);
            avformat_free_context(out);
        }
        avformat_close_input(&in);
    }
};

}  // namespace

bool cropVideo(const QString& path, const VideoCrop& crop)
{
    MediaLog::quiet();
    Work w;
    check(avformat_open_input(&w.in, QFile::encodeName(path).constData(), nullptr, nullptr), u"open "_s + path);
    check(avformat_find_stream_info(w.in, nullptr), u"read "_s + path);
    const AVCodec* decoderCodec = nullptr;
    const int videoIndex = av_find_best_stream(w.in, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
    // Nothing has been written yet, so the original stays as it was.
    if (videoIndex < 0 || !decoderCodec)
        return false;
    const int audioIndex = av_find_best_stream(w.in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVStream* videoIn = w.in->streams[videoIndex];
    w.decoder = avcodec_alloc_context3(decoderCodec);
    check(avcodec_parameters_to_context(w.decoder, videoIn->codecpar), u"read "_s + path);
    check(avcodec_open2(w.decoder, decoderCodec, nullptr), u"open the video decoder"_s);

    const QFileInfo info(path);
    // Placed beside the original, since a rename can only replace a file within one file system.
    // "clip.mov" gives "clip.cropping.mp4".
    const QString temporary = info.path() + u'/' + info.completeBaseName() + u".cropping.mp4"_s;
    const QByteArray file = QFile::encodeName(temporary);
    QFile::remove(temporary);
    try {
        check(avformat_alloc_output_context2(&w.out, nullptr, "mp4", file.constData()), u"create "_s + temporary);
        const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
        if (!codec)
            throw MediaError(u"crop the video"_s, u"no HEVC encoder"_s);
        w.encoder = avcodec_alloc_context3(codec);
        w.encoder->width = crop.rect.width();
        w.encoder->height = crop.rect.height();
        w.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // Sharing the input's time base lets frame timestamps go to the encoder without
        // conversion.
        w.encoder->time_base = videoIn->time_base;
        w.encoder->framerate = {crop.frameRate, 1};
        w.encoder->bit_rate = crop.bitRate;
        w.encoder->gop_size = crop.keyFrameInterval;
        // Without B-frames, packets leave the encoder in display order.
        w.encoder->max_b_frames = 0;
        // MP4 keeps the codec's parameter sets in its header instead of the stream. The flag only
        // works if set before the encoder is opened.
        if (w.out->oformat->flags & AVFMT_GLOBALHEADER)
            w.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(w.encoder->priv_data, "preset", "fast", 0);
        av_opt_set(w.encoder->priv_data, "x265-params",
                   ("log-level=error:keyint=" + QByteArray::number(crop.keyFrameInterval)).constData(), 0);
        check(avcodec_open2(w.encoder, codec, nullptr), u"open the HEVC encoder"_s);
        AVStream* videoOut = avformat_new_stream(w.out, nullptr);
        // Has to follow avcodec_open2(), which produces the parameter sets copied here.
        check(avcodec_parameters_from_context(videoOut->codecpar, w.encoder), u"create "_s + temporary);
        // Apple's players expect HEVC in MP4 under the hvc1 tag.
        videoOut->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        videoOut->time_base = videoIn->time_base;
        AVStream* audioOut = nullptr;
        if (audioIndex >= 0) {
            audioOut = avformat_new_stream(w.out, nullptr);
            check(avcodec_parameters_copy(audioOut->codecpar, w.in->streams[audioIndex]->codecpar),
                  u"create "_s + temporary);
            // A tag from the source container may not be valid in MP4; zero lets the muxer choose
            // one.
            audioOut->codecpar->codec_tag = 0;
            audioOut->time_base = w.in->streams[audioIndex]->time_base;
        }
        check(avio_open(&w.out->pb, file.constData(), AVIO_FLAG_WRITE), u"create "_s + temporary);
        check(avformat_write_header(w.out, nullptr), u"write "_s + temporary);

        // Sends one frame and writes every packet that is ready. EAGAIN means the encoder wants
        // more input; a null frame flushes it, and the loop then ends with AVERROR_EOF.
        const auto drain = [&](AVFrame* frame) {
            check(avcodec_send_frame(w.encoder, frame), u"encode the cropped video"_s);
            for (;;) {
                const int got = avcodec_receive_packet(w.encoder, w.encoded);
                if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                    return;
                check(got, u"encode the cropped video"_s);
                // Writing the header may change the stream's time base. If 1/60 became 1/15360,
                // timestamp 30 would turn into 7680.
                av_packet_rescale_ts(w.encoded, w.encoder->time_base, videoOut->time_base);
                w.encoded->stream_index = videoOut->index;
                // This call takes over the packet's data and leaves it blank, so it can be filled
                // again at once.
                check(av_interleaved_write_frame(w.out, w.encoded), u"write "_s + temporary);
            }
        };
        const auto decoded = [&] {
            for (;;) {
                const int got = avcodec_receive_frame(w.decoder, w.frame);
                if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                    return;
                check(got, u"decode the video"_s);
                // The fields hold margins to cut, not a rectangle. For a 1920x1080 frame and a
                // 1280x720 crop at (100, 50), the right margin is 540 and the bottom one 310. The
                // max keeps a negative margin from becoming a huge size_t.
                w.frame->crop_left = size_t(crop.rect.x());
                w.frame->crop_top = size_t(crop.rect.y());
                w.frame->crop_right = size_t(std::max(0, w.frame->width - crop.rect.x() - crop.rect.width()));
                w.frame->crop_bottom = size_t(std::max(0, w.frame->height - crop.rect.y() - crop.rect.height()));
                // Moves the data pointers without copying pixels. Without the flag the left edge
                // could be rounded for alignment and miss the requested x.
                check(av_frame_apply_cropping(w.frame, AV_FRAME_CROP_UNALIGNED), u"crop the video"_s);
                w.frame->pts = w.frame->best_effort_timestamp;
                // The source's frame type would otherwise be taken as a request, and the encoder
                // should place its own key frames.
                w.frame->pict_type = AV_PICTURE_TYPE_NONE;
                drain(w.frame);
                av_frame_unref(w.frame);
            }
        };
        int read = 0;
        while ((read = av_read_frame(w.in, w.packet)) >= 0) {
            if (w.packet->stream_index == videoIndex) {
                // decoded() empties the decoder after each packet, so it has room for the next
                // one.
                check(avcodec_send_packet(w.decoder, w.packet), u"decode the video"_s);
                decoded();
            } else if (audioOut && w.packet->stream_index == audioIndex) {
                av_packet_rescale_ts(w.packet, w.in->streams[audioIndex]->time_base, audioOut->time_base);
                w.packet->stream_index = audioOut->index;
                // The byte position belonged to the old file and means nothing in the new one.
                w.packet->pos = -1;
                check(av_interleaved_write_frame(w.out, w.packet), u"write "_s + temporary);
            }
            av_packet_unref(w.packet);
        }
        // The loop ends on read errors as well as at the end of the file, and a partly read video
        // must not replace the original.
        if (read != AVERROR_EOF)
            check(read, u"read "_s + path);
        // Both codecs may still hold frames. The decoder is flushed first, its last frames go
        // through the encoder, and only then is the encoder flushed and the trailer written.
        avcodec_send_packet(w.decoder, nullptr);
        decoded();
        drain(nullptr);
        check(av_write_trailer(w.out), u"finish "_s + temporary);
        // Closing writes out what is still buffered, so a full disk can show up here; it must be
        // checked before the rename.
        check(avio_closep(&w.out->pb), u"finish "_s + temporary);
    } catch (...) {
        // The file is closed before it is removed, and pb becomes null, so Work does not close it
        // a second time.
        if (w.out && w.out->pb)
            avio_closep(&w.out->pb);
        QFile::remove(temporary);
        throw;
    }
    // One rename: a reader sees the old file or the new one, and a failure keeps the old.
    if (std::rename(file.constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read before the removal below, which could overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw MediaError(u"replace "_s + path, reason);
    }
    return true;
}
