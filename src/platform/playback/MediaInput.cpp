/*
 * Opens media files through FFmpeg, picks the streams to play and works out where they begin and
 * end. The opened context belongs to the returned pointer, and the other functions only read it.
 * The time functions index the stream list unchecked, so a -1 from the stream search must be ruled
 * out before calling them.
 */
#include "platform/playback/MediaInput.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

bool isPicture(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Only sound and picture streams can ask for the probe; a subtitle or data stream never does.
bool lacksParameters(const AVStream* stream)
{
    const AVCodecParameters* p = stream->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_AUDIO)
        return p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO)
        return p->width <= 0 || p->height <= 0;
    return false;
}

}  // namespace

InputPtr openMediaInput(const QString& path)
{
    MediaLog::quiet();
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (const int code = avformat_open_input(&raw, name.constData(), nullptr, nullptr); code < 0)
        throw MediaError(u"open"_s, code);
    // FFmpeg frees the context itself when opening fails, so ownership starts only here; from now
    // on a throw closes the file.
    InputPtr input(raw);
    // Probing decodes the first frames of every stream: an MP4's header already says
    // all of it, and a two-hour file opens in a few milliseconds without it.
    bool probe = input->nb_streams == 0;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        probe |= lacksParameters(input->streams[i]);
    if (probe) {
        if (const int code = avformat_find_stream_info(input.get(), nullptr); code < 0)
            throw MediaError(u"open"_s, code);
    }
    return input;
}

int firstAudioStream(const AVFormatContext* input)
{
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    return -1;
}

int firstVideoStream(const AVFormatContext* input)
{
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (isPicture(input->streams[i]))
            return int(i);
    return -1;
}

// Stream times count in the stream's own time base: a start of 1024 at 1/48000 is about 0.021 s. A
// stream that states no start begins at 0.
double streamStart(const AVFormatContext* input, int stream)
{
    const AVStream* s = input->streams[stream];
    return s->start_time == AV_NOPTS_VALUE ? 0 : double(s->start_time) * av_q2d(s->time_base);
}

// Takes the stream's own length if it has one, else the end of the whole file, whose times count
// in AV_TIME_BASE units. With neither known, the end equals the start and the span is empty.
double streamEnd(const AVFormatContext* input, int stream)
{
    const AVStream* s = input->streams[stream];
    const double start = streamStart(input, stream);
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        return start + double(s->duration) * av_q2d(s->time_base);
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        const double fileStart = input->start_time == AV_NOPTS_VALUE ? 0 : double(input->start_time) / AV_TIME_BASE;
        return fileStart + double(input->duration) / AV_TIME_BASE;
    }
    return start;
}
