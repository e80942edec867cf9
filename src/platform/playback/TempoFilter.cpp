/*
 * Sends sound through a small libavfilter graph: a buffer source, atempo and a buffer sink. The
 * constructor builds and links it, push copies samples in, and pull drains what has come out,
 * which need not match what was just pushed. After the last push, finish marks the end, and one
 * more pull collects the rest. The running time stamp in Graph ties the pushed blocks into one
 * continuous stream.
 */
#include "platform/playback/TempoFilter.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <QByteArray>

#include <cstring>

using namespace Qt::StringLiterals;

// The graph owns its filter contexts, so source and sink only point into it and are not freed on
// their own.
struct TempoFilter::Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* frame = nullptr;
    qint64 pts = 0;
    int rate = 0;

    ~Graph()
    {
        av_frame_free(&frame);
        avfilter_graph_free(&graph);
    }
};

TempoFilter::TempoFilter(int sampleRate, int channels, double tempo)
    : g(std::make_unique<Graph>()), tempo_(tempo), channels_(channels)
{
    g->rate = sampleRate;
    g->graph = avfilter_graph_alloc();
    g->frame = av_frame_alloc();
    // Throwing here skips the TempoFilter destructor, but g is already a complete member, so its
    // own destructor frees whatever was allocated.
    if (!g->graph || !g->frame)
        throw MediaError(u"change the speed"_s, AVERROR(ENOMEM));
    const QByteArray layout = channels == 1 ? "mono" : "stereo";
    // A time base of one over the sample rate lets time stamps count frames directly.
    const QByteArray sourceArgs = "sample_rate=" + QByteArray::number(sampleRate) + ":sample_fmt=flt:channel_layout="
                                  + layout + ":time_base=1/" + QByteArray::number(sampleRate);
    const QByteArray tempoArgs = "tempo=" + QByteArray::number(tempo, 'f', 4);
    AVFilterContext* stretch = nullptr;
    int code = avfilter_graph_create_filter(&g->source, avfilter_get_by_name("abuffer"), "in", sourceArgs.constData(),
                                            nullptr, g->graph);
    // Each step runs only if the one before succeeded, so the first error code is the one thrown
    // below.
    if (code >= 0)
        code = avfilter_graph_create_filter(&stretch, avfilter_get_by_name("atempo"), "tempo", tempoArgs.constData(),
                                            nullptr, g->graph);
    if (code >= 0)
        code = avfilter_graph_create_filter(&g->sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                            g->graph);
    if (code >= 0)
        code = avfilter_link(g->source, 0, stretch, 0);
    if (code >= 0)
        code = avfilter_link(stretch, 0, g->sink, 0);
    if (code >= 0)
        code = avfilter_graph_config(g->graph, nullptr);
    if (code < 0)
        throw MediaError(u"change the speed"_s, code);
}

TempoFilter::~TempoFilter() = default;

void TempoFilter::push(const float* samples, qsizetype frames)
{
    if (frames <= 0)
        return;
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = g->rate;
    av_channel_layout_default(&f->ch_layout, channels_);
    f->nb_samples = int(frames);
    // Pushing 1024 frames and then 512 stamps the blocks 0 and 1024, and the next one 1536.
    f->pts = g->pts;
    g->pts += frames;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        throw MediaError(u"change the speed"_s, AVERROR(ENOMEM));
    }
    // Interleaved samples fill a single plane: 1024 stereo frames take 1024 × 2 × 4 = 8192 bytes.
    std::memcpy(f->data[0], samples, size_t(frames) * size_t(channels_) * sizeof(float));
    // With KEEP_REF the filter takes its own reference and f stays ours, so it is freed below
    // whether or not the call succeeded.
    const int code = av_buffersrc_add_frame_flags(g->source, f, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_free(&f);
    if (code < 0)
        throw MediaError(u"change the speed"_s, code);
}

void TempoFilter::finish()
{
    // A null frame is how a buffer source is told that its input has ended.
    if (const int code = av_buffersrc_add_frame_flags(g->source, nullptr, 0); code < 0)
        throw MediaError(u"change the speed"_s, code);
}

qsizetype TempoFilter::pull(std::vector<float>& out)
{
    qsizetype total = 0;
    // The loop ends both when the filter needs more input and when the stream is over, so a result
    // of 0 does not by itself mean the end.
    while (av_buffersink_get_frame(g->sink, g->frame) >= 0) {
        const auto* data = reinterpret_cast<const float*>(g->frame->data[0]);
        out.insert(out.end(), data, data + qsizetype(g->frame->nb_samples) * channels_);
        total += g->frame->nb_samples;
        av_frame_unref(g->frame);
    }
    return total;
}
