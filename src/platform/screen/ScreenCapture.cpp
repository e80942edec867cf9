#include "platform/screen/ScreenCapture.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLog.h"
#include "platform/screen/X11Screen.h"

extern "C" {
#include <libavdevice/version.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

double hostClockSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

namespace {

constexpr double windowGoneAfter = 2;  // seconds of failed reads before a gone window ends the capture

// FFmpeg's devices, the X11 grabber among them, from libavdevice opened now: the app
// does not link it, as it would bring its long list of libraries into every start.
void registerDevices()
{
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        const QByteArray name = "libavdevice.so." + QByteArray::number(LIBAVDEVICE_VERSION_MAJOR);
        void* library = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        using RegisterAll = void (*)();
        auto registerAll = library ? reinterpret_cast<RegisterAll>(dlsym(library, "avdevice_register_all")) : nullptr;
        if (!registerAll) {
            const char* error = dlerror();
            failure = error ? QString::fromUtf8(error) : u"no avdevice_register_all"_s;
            return;
        }
        registerAll();
    });
    if (!failure.isEmpty())
        throw MediaError(u"screen capture"_s, u"FFmpeg's devices cannot be opened: "_s + failure);
}

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

}  // namespace

struct ScreenCapture::Impl {
    std::unique_ptr<AVFormatContext, InputCloser> input;
    std::optional<X11Screen::KeptWindow> kept;
    std::thread thread;
    std::atomic<bool> stopping{false};
    Options options;
    std::function<void(ScreenFrame)> onFrame;
    std::function<void(QString)> onStopped;

    void run();
};

ScreenCapture::ScreenCapture() : d(std::make_unique<Impl>()) {}

ScreenCapture::~ScreenCapture() { stop(); }

void ScreenCapture::start(const Options& options, std::function<void(ScreenFrame)> onFrame,
                          std::function<void(QString)> onStopped)
{
    MediaLog::quiet();
    registerDevices();
    const AVInputFormat* grabber = av_find_input_format("x11grab");
    if (!grabber)
        throw MediaError(u"screen capture"_s, u"FFmpeg has no X11 grabber"_s);
    if (options.rect.width() < 2 || options.rect.height() < 2)
        throw MediaError(u"screen capture"_s, u"nothing to capture"_s);
    if (options.window)
        d->kept.emplace(options.window, options.display);

    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "framerate", QByteArray::number(options.frameRate).constData(), 0);
    av_dict_set(&settings, "video_size",
                (QByteArray::number(options.rect.width()) + 'x' + QByteArray::number(options.rect.height())).constData(), 0);
    av_dict_set(&settings, "grab_x", QByteArray::number(options.rect.x()).constData(), 0);
    av_dict_set(&settings, "grab_y", QByteArray::number(options.rect.y()).constData(), 0);
    av_dict_set(&settings, "draw_mouse", options.cursor ? "1" : "0", 0);
    if (options.window)
        av_dict_set(&settings, "window_id", QByteArray::number(options.window).constData(), 0);
    const QByteArray display = options.display.isEmpty() ? qgetenv("DISPLAY") : options.display;
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, display.constData(), grabber, &settings);
    av_dict_free(&settings);
    if (opened < 0) {
        d->kept.reset();
        throw MediaError(u"screen capture"_s, opened);
    }
    d->input.reset(context);
    const AVCodecParameters* p = context->streams[0]->codecpar;
    const auto format = AVPixelFormat(p->format);
    if (format != AV_PIX_FMT_BGR0 && format != AV_PIX_FMT_BGRA) {
        d->input.reset();
        d->kept.reset();
        throw MediaError(u"screen capture"_s,
                         u"unsupported pixel format "_s + QString::fromLatin1(av_get_pix_fmt_name(format)));
    }
    d->options = options;
    d->onFrame = std::move(onFrame);
    d->onStopped = std::move(onStopped);
    d->stopping = false;
    d->thread = std::thread([impl = d.get()] { impl->run(); });
}

void ScreenCapture::stop()
{
    d->stopping = true;
    if (d->thread.joinable())
        d->thread.join();
    d->input.reset();
    d->kept.reset();
}

void ScreenCapture::Impl::run()
{
    AVPacket* packet = av_packet_alloc();
    const AVCodecParameters* p = input->streams[0]->codecpar;
    const int width = p->width;
    const int height = p->height;
    std::optional<double> failingSince;
    while (!stopping) {
        const int read = av_read_frame(input.get(), packet);
        const double now = hostClockSeconds();
        if (read < 0) {
            // A window being unmapped or resized fails a read or two; one that is gone ends the capture.
            if (!failingSince)
                failingSince = now;
            if (options.window && now - *failingSince >= windowGoneAfter
                && !X11Screen::windowRect(options.window, options.display)) {
                if (onStopped && !stopping)
                    onStopped(u"the recorded window is gone"_s);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / std::max(options.frameRate, 1)));
            continue;
        }
        failingSince.reset();
        const int stride = height > 0 ? packet->size / height : 0;
        if (stride >= width * 4) {
            QImage image(packet->data, width, height, stride, QImage::Format_RGB32);
            if (onFrame)
                onFrame({image.copy(), now});
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}
