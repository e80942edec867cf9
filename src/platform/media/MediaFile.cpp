#include "platform/media/MediaFile.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace MediaFile {

namespace {

struct Input {
    AVFormatContext* context = nullptr;
    ~Input() { avformat_close_input(&context); }
};

struct Output {
    AVFormatContext* context = nullptr;
    bool opened = false;
    ~Output()
    {
        if (context) {
            if (opened)
                avio_closep(&context->pb);
            avformat_free_context(context);
        }
    }
};

bool isPicture(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

}  // namespace

std::optional<Facts> probe(const QString& path)
{
    MediaLog::quiet();
    Input in;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&in.context, name.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    if (avformat_find_stream_info(in.context, nullptr) < 0)
        return std::nullopt;
    Facts facts;
    for (unsigned i = 0; i < in.context->nb_streams; ++i) {
        const AVStream* s = in.context->streams[i];
        facts.hasAudio |= s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        facts.hasVideo |= isPicture(s);
    }
    if (in.context->duration > 0)
        facts.duration = double(in.context->duration) / AV_TIME_BASE;
    return facts;
}

void remuxToMP4(const QString& from, const QString& to)
{
    MediaLog::quiet();
    Input in;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int rc = avformat_open_input(&in.context, source.constData(), nullptr, nullptr);
    if (rc < 0)
        throw MediaError(QStringLiteral("open"), rc);
    if ((rc = avformat_find_stream_info(in.context, nullptr)) < 0)
        throw MediaError(QStringLiteral("streams"), rc);
    const int video = av_find_best_stream(in.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0 || !isPicture(in.context->streams[video]))
        throw MediaError(QStringLiteral("streams"), QStringLiteral("no video"));
    const int audio = av_find_best_stream(in.context, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);

    Output out;
    if ((rc = avformat_alloc_output_context2(&out.context, nullptr, "mp4", target.constData())) < 0)
        throw MediaError(QStringLiteral("output"), rc);
    std::vector<int> map(in.context->nb_streams, -1);
    for (const int index : {video, audio}) {
        if (index < 0)
            continue;
        const AVStream* s = in.context->streams[index];
        if (avformat_query_codec(out.context->oformat, s->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            throw MediaError(QStringLiteral("codec"), QString::fromLatin1(avcodec_get_name(s->codecpar->codec_id)));
        AVStream* o = avformat_new_stream(out.context, nullptr);
        if (!o || avcodec_parameters_copy(o->codecpar, s->codecpar) < 0)
            throw MediaError(QStringLiteral("stream"), QStringLiteral("copy"));
        o->codecpar->codec_tag = 0;
        o->time_base = s->time_base;
        map[size_t(index)] = o->index;
    }
    if ((rc = avio_open(&out.context->pb, target.constData(), AVIO_FLAG_WRITE)) < 0)
        throw MediaError(QStringLiteral("create"), rc);
    out.opened = true;
    if ((rc = avformat_write_header(out.context, nullptr)) < 0)
        throw MediaError(QStringLiteral("header"), rc);

    AVPacket* packet = av_packet_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> owner(packet, [](AVPacket* p) { av_packet_free(&p); });
    while ((rc = av_read_frame(in.context, packet)) >= 0) {
        const int mapped = map[size_t(packet->stream_index)];
        if (mapped < 0) {
            av_packet_unref(packet);
            continue;
        }
        av_packet_rescale_ts(packet, in.context->streams[packet->stream_index]->time_base,
                             out.context->streams[mapped]->time_base);
        packet->stream_index = mapped;
        packet->pos = -1;
        if ((rc = av_interleaved_write_frame(out.context, packet)) < 0)
            throw MediaError(QStringLiteral("write"), rc);
    }
    if (rc != AVERROR_EOF)
        throw MediaError(QStringLiteral("read"), rc);
    if ((rc = av_write_trailer(out.context)) < 0)
        throw MediaError(QStringLiteral("trailer"), rc);
}

}  // namespace MediaFile
