/*
 * Copies the packets of a video track and, when there is one, a sound track into a single MP4. The
 * inputs are opened first and their codec parameters copied to new output streams. A loop then
 * keeps one prepared packet per input and writes whichever comes earlier. Timestamps are shifted
 * in the input's time base before they are rescaled to the output's. A failure while writing
 * removes the partial file and is thrown on; after success the closed file is renamed onto its
 * final name.
 */
#include "platform/screen/VideoMerge.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// The file handle lives inside the context, so it is closed before the context is freed. A context
// whose file was not opened yet has a null `pb`, which avio_closep() accepts.
struct OutputCloser {
    void operator()(AVFormatContext* c) const
    {
        if (!(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

// FFmpeg reports failure as a negative number; zero and positive results pass.
void check(int code, const QString& step)
{
    if (code < 0)
        throw MediaError(step, code);
}

Input open(const QString& path)
{
    AVFormatContext* c = nullptr;
    // On failure avformat_open_input() frees the context itself, so `input` takes ownership only
    // after this check. From then on a failed stream probe closes the file through the deleter.
    check(avformat_open_input(&c, QFile::encodeName(path).constData(), nullptr, nullptr), u"open "_s + path);
    Input input(c);
    check(avformat_find_stream_info(c, nullptr), u"read "_s + path);
    return input;
}

// The result is a stream index, or a negative error when the file has no such track; callers must
// test it before they index `streams`.
int bestStream(AVFormatContext* c, AVMediaType type)
{
    return av_find_best_stream(c, type, -1, -1, nullptr, 0);
}

}  // namespace

void mergeVideo(const QString& video, const std::optional<QString>& audio, const QString& into, double audioSkip,
                double audioStart)
{
    MediaLog::quiet();
    const QFileInfo target(into);
    // The partial file sits in the target's own directory, so the final rename stays on one file
    // system. For "talk.mp4" it is "talk.partial.mp4".
    const QString partial = target.path() + u'/' + target.completeBaseName() + u".partial.mp4"_s;
    QFile::remove(partial);

    Input videoIn = open(video);
    const int videoIndex = bestStream(videoIn.get(), AVMEDIA_TYPE_VIDEO);
    if (videoIndex < 0)
        throw MediaError(u"merge the screen video"_s, u"no video track"_s);
    Input audioIn;
    int audioIndex = -1;
    // A sound path that names no existing file counts as no sound at all, while an existing file
    // without a sound track is an error.
    if (audio && QFile::exists(*audio)) {
        audioIn = open(*audio);
        audioIndex = bestStream(audioIn.get(), AVMEDIA_TYPE_AUDIO);
        if (audioIndex < 0)
            throw MediaError(u"merge the screen video"_s, u"no sound track"_s);
    }

    AVFormatContext* raw = nullptr;
    const QByteArray file = QFile::encodeName(partial);
    check(avformat_alloc_output_context2(&raw, nullptr, "mp4", file.constData()), u"create "_s + partial);
    std::unique_ptr<AVFormatContext, OutputCloser> out(raw);
    try {
        AVStream* v = avformat_new_stream(raw, nullptr);
        check(avcodec_parameters_copy(v->codecpar, videoIn->streams[videoIndex]->codecpar), u"merge"_s);
        // The tag belongs to the container, so the source's is not carried over. HEVC gets "hvc1";
        // 0 lets the muxer choose one that fits MP4.
        v->codecpar->codec_tag = v->codecpar->codec_id == AV_CODEC_ID_HEVC ? MKTAG('h', 'v', 'c', '1') : 0;
        // This is only a wish: avformat_write_header() may pick another time base, so packets are
        // later rescaled to what `v` then holds.
        v->time_base = videoIn->streams[videoIndex]->time_base;
        AVStream* a = nullptr;
        if (audioIn) {
            a = avformat_new_stream(raw, nullptr);
            check(avcodec_parameters_copy(a->codecpar, audioIn->streams[audioIndex]->codecpar), u"merge"_s);
            a->codecpar->codec_tag = 0;
            a->time_base = audioIn->streams[audioIndex]->time_base;
        }
        check(avio_open(&raw->pb, file.constData(), AVIO_FLAG_WRITE), u"create "_s + partial);
        AVDictionary* options = nullptr;
        // The index is moved in front of the media data when the trailer is written, so playback
        // can start before the whole file is there.
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int header = avformat_write_header(raw, &options);
        // Freed before the check, so a throw does not leak it.
        av_dict_free(&options);
        check(header, u"start "_s + partial);

        const AVRational vIn = videoIn->streams[videoIndex]->time_base;
        // The screen video has a picture only where the screen changed, so its last one may last
        // long; a file cut short by a crash keeps that length only in its track's duration.
        std::optional<int64_t> videoEnd;
        // The end is in the input's time base. With 1/90000, start 0 and duration 5400000 the
        // track ends at 60 s; a last packet at 900000 (10 s) then gets the duration 4500000, or 50
        // s.
        if (const AVStream* s = videoIn->streams[videoIndex]; s->duration != AV_NOPTS_VALUE && s->duration > 0)
            videoEnd = (s->start_time != AV_NOPTS_VALUE ? s->start_time : 0) + s->duration;
        const AVRational aIn = audioIn ? audioIn->streams[audioIndex]->time_base : AVRational{1, 1};
        const int64_t skip = audioIn ? int64_t(audioSkip * aIn.den / aIn.num) : 0;
        // Moves a sound timestamp from the source to the result. At 1/48000 with a skip of 0.5 s
        // and a start of 2 s, `skip` is 24000 and `shift` is 96000 - 24000 = 72000, so the packet
        // at 24000 lands at 96000, which is 2 s.
        const int64_t shift = audioIn ? int64_t(audioStart * aIn.den / aIn.num) - skip : 0;
        std::optional<int64_t> videoZero;

        // The next usable packet of each input, already placed on the result's time line.
        struct Next {
            AVPacket* packet = av_packet_alloc();
            bool ready = false;
            bool done = false;
            ~Next() { av_packet_free(&packet); }
        } nextVideo, nextAudio;
        // Without sound this slot is finished from the start, so fetch() does not touch the null
        // `audioIn`.
        nextAudio.done = !audioIn;
        // The next packet of a stream from its file, as stored; false at the end.
        const auto read = [&](AVFormatContext* in, int wanted, AVPacket* to) {
            for (;;) {
                const int got = av_read_frame(in, to);
                if (got == AVERROR_EOF)
                    return false;
                check(got, u"read for the merge"_s);
                if (to->stream_index == wanted)
                    return true;
                // Each packet read holds a reference to its data, so one from another track is let
                // go before the next read.
                av_packet_unref(to);
            }
        };
        // The video is read one packet ahead: the last one is known as last.
        AVPacket* ahead = av_packet_alloc();
        // Reads and writes below may throw; the guard frees the packet on that path too.
        const auto freeAhead = qScopeGuard([&] { av_packet_free(&ahead); });
        bool haveAhead = read(videoIn.get(), videoIndex, ahead);
        const auto fetch = [&](Next& next, bool isVideo) {
            // A packet still waiting to be written is left alone. The loop goes round again only
            // after a skipped sound packet.
            while (!next.ready && !next.done) {
                AVPacket* p = next.packet;
                if (isVideo) {
                    if (!haveAhead) {
                        next.done = true;
                        break;
                    }
                    // Moving the packet out leaves `ahead` blank for the next read. If that read
                    // finds the end, `p` is the last picture and may be stretched.
                    av_packet_move_ref(p, ahead);
                    haveAhead = read(videoIn.get(), videoIndex, ahead);
                    if (!haveAhead && videoEnd && p->pts != AV_NOPTS_VALUE && *videoEnd > p->pts)
                        p->duration = *videoEnd - p->pts;
                    // The first packet's decoding time becomes zero for both timestamps, which
                    // keeps their distance: dts 3000 and pts 6000 become 0 and 3000.
                    if (!videoZero)
                        videoZero = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
                    if (p->pts != AV_NOPTS_VALUE)
                        p->pts -= *videoZero;
                    if (p->dts != AV_NOPTS_VALUE)
                        p->dts -= *videoZero;
                    av_packet_rescale_ts(p, vIn, v->time_base);
                    p->stream_index = v->index;
                } else {
                    if (!read(audioIn.get(), audioIndex, p)) {
                        next.done = true;
                        break;
                    }
                    // Packets before the skip are left out whole: nothing is re-encoded.
                    if (p->pts != AV_NOPTS_VALUE && p->pts < skip) {
                        // The sound may therefore begin slightly late. With packets of 1024 units
                        // and `skip` 24000, the one at 23552 is dropped and the next, at 24576,
                        // starts 576 units after the wanted point, 12 ms at 48 kHz.
                        av_packet_unref(p);
                        continue;
                    }
                    if (p->pts != AV_NOPTS_VALUE)
                        p->pts += shift;
                    if (p->dts != AV_NOPTS_VALUE)
                        p->dts += shift;
                    av_packet_rescale_ts(p, aIn, a->time_base);
                    p->stream_index = a->index;
                }
                // The byte position refers to the source file and means nothing in the result.
                p->pos = -1;
                next.ready = true;
            }
        };
        // The two streams may count in different time bases, so they are compared in seconds. A
        // packet without timestamps counts as 0.
        const auto seconds = [](const AVPacket* p, const AVStream* s) {
            const int64_t t = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            return t == AV_NOPTS_VALUE ? 0.0 : double(t) * av_q2d(s->time_base);
        };
        for (;;) {
            fetch(nextVideo, true);
            fetch(nextAudio, false);
            if (!nextVideo.ready && !nextAudio.ready)
                break;
            // The earlier of the two goes first, so the muxer holds little.
            const bool takeVideo = nextVideo.ready
                               && (!nextAudio.ready || seconds(nextVideo.packet, v) <= seconds(nextAudio.packet, a));
            Next& next = takeVideo ? nextVideo : nextAudio;
            // The muxer takes over the packet's reference and leaves it blank, so fetch() can fill
            // the same slot again.
            check(av_interleaved_write_frame(raw, next.packet), u"write "_s + partial);
            next.ready = false;
        }
        check(av_write_trailer(raw), u"finish "_s + partial);
    } catch (...) {
        // Closes the file before it is deleted.
        out.reset();
        QFile::remove(partial);
        throw;
    }
    // Flushes and closes the file, so the rename publishes a complete one.
    out.reset();
    // rename(2) replaces the old file in one step: a failed move leaves it as it was.
    if (std::rename(file.constData(), QFile::encodeName(into).constData()) != 0) {
        // The reason is taken first, because removing the partial file may overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw MediaError(u"merge the screen video"_s, u"could not rename "_s + partial + u": "_s + reason);
    }
}
