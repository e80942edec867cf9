#include "platform/media/SampleRateConverter.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

using namespace Qt::StringLiterals;

struct SampleRateConverter::State {
    SwrContext* context = nullptr;
    ~State() { swr_free(&context); }
};

SampleRateConverter::SampleRateConverter(int inputRate, int outputRate) : state_(std::make_unique<State>())
{
    if (inputRate <= 0 || outputRate <= 0)
        throw MediaError(u"make converter"_s, u"sample rate out of range"_s);
    AVChannelLayout mono{};  // not AV_CHANNEL_LAYOUT_MONO, whose initialiser leaves a field out
    av_channel_layout_default(&mono, 1);
    if (const int code = swr_alloc_set_opts2(&state_->context, &mono, AV_SAMPLE_FMT_S16, outputRate, &mono,
                                             AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr);
        code < 0)
        throw MediaError(u"make converter"_s, code);
    if (const int code = swr_init(state_->context); code < 0)
        throw MediaError(u"make converter"_s, code);
}

SampleRateConverter::~SampleRateConverter() = default;

SampleRateConverter::Result SampleRateConverter::convert(const float* input, int frames, qint16* output, int capacity)
{
    Result result;
    auto* out = reinterpret_cast<uint8_t*>(output);
    const auto* in = reinterpret_cast<const uint8_t*>(input);
    const int made = swr_convert(state_->context, &out, capacity, &in, frames);
    if (made < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(made, text, sizeof text);
        result.error = QString::fromUtf8(text);
        return result;
    }
    result.frames = made;
    return result;
}
