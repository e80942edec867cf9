#include "platform/screen/ScreenCapture.h"

#include "platform/media/MediaError.h"
#include "platform/screen/CastGrab.h"
#include "platform/screen/X11Grab.h"

#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>

#include <QPainter>
#include <QRegion>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include <pthread.h>

using namespace Qt::StringLiterals;

double hostClockSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

namespace {

QSize evenSize(QSize s) { return QSize(std::max(2, s.width() & ~1), std::max(2, s.height() & ~1)); }

// Widened to even corners: 4:2:0 keeps one colour sample for every 2 × 2 pixels.
QRect evenRect(const QRect& r, const QSize& bounds)
{
    const int x0 = r.left() & ~1;
    const int y0 = r.top() & ~1;
    const int x1 = std::min(bounds.width(), (r.right() + 2) & ~1);
    const int y1 = std::min(bounds.height(), (r.bottom() + 2) & ~1);
    return x1 > x0 && y1 > y0 ? QRect(x0, y0, x1 - x0, y1 - y0) : QRect();
}

}  // namespace

struct ScreenCapture::Impl {
    Options options;
    Callbacks callbacks;
    std::unique_ptr<ScreenGrab> grab;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<qint64> taken{0};
    std::atomic<qint64> skipped{0};
    std::atomic<double> lowest{0};

    // The capture thread's own.
    QImage clean;    // the screen as it is, pointer left out, at the capture's size
    QImage scaled;   // the same at the pictures' size, when the two differ
    QSize size;      // of the pictures
    std::unique_ptr<VideoPicture> current;  // the last picture made, pointer drawn in
    std::unique_ptr<PicturePool> pool;
    std::shared_ptr<const VideoPicture> last;
    QRegion pendingPicture;  // changes not read yet (a skipped frame leaves them here)
    QRegion pendingCursor;
    QRect drawnCursor;       // where the pointer is in `current`, pictures' coordinates

    void run();
    void tick(double now, int missed, FrameLoad& load);
    void prepareBuffers();
    QRegion toPicture(const QRegion& region) const;
    void convert(const QRect& r);
    // Where the pointer is drawn in the pictures: even corners, none when it is not shown.
    QRect pointerRect() const;
    void drawPointer(const QRect& part);
};

ScreenCapture::ScreenCapture() : d(std::make_unique<Impl>()) {}

ScreenCapture::~ScreenCapture() { stop(); }

void ScreenCapture::start(const Options& options, Callbacks callbacks)
{
    stop();
    if (options.rect.width() < 2 || options.rect.height() < 2)
        throw MediaError(u"screen capture"_s, u"nothing to capture"_s);
    if (options.cast) {
        d->grab = std::make_unique<CastGrab>(options.cast, options.rect, options.cursor);  // throws MediaError
    } else {
        X11Grab::Options grab;
        grab.display = options.display;
        grab.window = options.window;
        grab.rect = options.rect;
        grab.cursor = options.cursor;
        grab.leaveOutPanels = options.leaveOutPanels;
        d->grab = std::make_unique<X11Grab>(grab);  // throws MediaError
    }
    d->options = options;
    d->callbacks = std::move(callbacks);
    d->stopping = false;
    d->size = options.size.isValid() && !options.size.isEmpty() ? evenSize(options.size) : evenSize(d->grab->size());
    d->pool = std::make_unique<PicturePool>(d->size);
    d->current = std::make_unique<VideoPicture>(d->size);
    d->last.reset();
    d->pendingPicture = QRegion();
    d->pendingCursor = QRegion();
    d->drawnCursor = QRect();
    d->taken = 0;
    d->skipped = 0;
    d->lowest = options.frameRate;
    d->prepareBuffers();
    d->thread = std::thread([impl = d.get()] {
        pthread_setname_np(pthread_self(), "kest.screen");
        impl->run();
    });
}

void ScreenCapture::stop()
{
    {
        std::lock_guard hold(d->lock);
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->thread.joinable())
        d->thread.join();
    d->grab.reset();
}

ScreenCapture::Counts ScreenCapture::counts() const { return {d->taken.load(), d->skipped.load(), d->lowest.load()}; }

QImage ScreenCapture::still(const Options& options)
{
    if (options.cast)
        return CastGrab::still(options.cast, options.rect);
    X11Grab::Options grab;
    grab.display = options.display;
    grab.window = options.window;
    grab.rect = options.rect;
    return X11Grab::still(grab);
}

void ScreenCapture::Impl::prepareBuffers()
{
    clean = QImage(grab->size(), QImage::Format_RGB32);
    clean.fill(Qt::black);
    // A size that differs only by an odd last row or column is cut, not scaled.
    scaled = evenSize(grab->size()) == size ? QImage() : QImage(size, QImage::Format_RGB32);
    if (!scaled.isNull())
        scaled.fill(Qt::black);
}

void ScreenCapture::Impl::run()
{
    FrameLoad load(options.frameRate);
    using Clock = std::chrono::steady_clock;
    Clock::time_point due = Clock::now();
    for (;;) {
        {
            std::unique_lock hold(lock);
            if (wake.wait_until(hold, due, [this] { return stopping; }))
                return;
        }
        const Clock::time_point woke = Clock::now();
        const auto interval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / load.rate()));
        // Looks the thread came too late for (a busy machine) are not made up for.
        const int missed = woke - due > interval ? int((woke - due) / interval) : 0;
        tick(hostClockSeconds(), missed, load);
        if (!grab)
            return;
        // On the beat, but never closer than nine tenths of a beat after the last look.
        due = std::max(due + interval * (missed + 1), woke + interval * 9 / 10);
    }
}

void ScreenCapture::Impl::tick(double now, int missed, FrameLoad& load)
{
    const ScreenGrab::Changes changes = grab->poll();
    if (changes.gone) {
        if (callbacks.onStopped)
            callbacks.onStopped(options.cast ? u"the screen cast ended"_s : u"the recorded window is gone"_s);
        grab.reset();
        return;
    }
    if (changes.resized)
        prepareBuffers();
    pendingPicture += changes.picture;
    pendingCursor += changes.cursor;
    const auto report = [&](bool took, int skips) {
        if (skips > 0)
            skipped += skips;
        if (const auto change = load.step(now, took, skips)) {
            lowest = load.lowestRate();
            if (callbacks.onRateChange)
                callbacks.onRateChange(*change);
        }
    };
    const auto idle = [&] {
        if (last && callbacks.onFrame)
            callbacks.onFrame({last, now, false});
    };
    if (pendingPicture.isEmpty() && pendingCursor.isEmpty()) {
        idle();
        report(false, 0);
        return;
    }
    if (callbacks.ready && !callbacks.ready()) {
        report(false, 1 + missed);
        return;
    }
    const QRegion read = grab->read(pendingPicture, clean);
    pendingPicture = QRegion();
    QRegion redo = toPicture(read);
    const QRect pointerNow = options.cursor ? pointerRect() : QRect();
    if (!pendingCursor.isEmpty()) {
        // The pointer moved or changed its look: where it was is drawn without it.
        redo += drawnCursor;
        redo += pointerNow;
    }
    pendingCursor = QRegion();
    if (redo.intersects(pointerNow))
        redo += pointerNow;
    if (redo.isEmpty()) {
        idle();  // the server said it changed, but every pixel is as it was
        report(false, 0);
        return;
    }
    for (const QRect& r : redo)
        convert(r);
    if (redo.intersects(drawnCursor))
        drawnCursor = QRect();
    if (!pointerNow.isEmpty() && redo.intersects(pointerNow)) {
        drawPointer(pointerNow);
        drawnCursor = pointerNow;
    }
    std::shared_ptr<VideoPicture> picture = pool->take();
    picture->copyFrom(*current);
    last = picture;
    ++taken;
    if (callbacks.onFrame)
        callbacks.onFrame({last, now, true});
    report(true, missed);
}

QRegion ScreenCapture::Impl::toPicture(const QRegion& region) const
{
    QRegion out;
    const QRect bounds(QPoint(0, 0), size);
    if (scaled.isNull()) {
        for (const QRect& r : region)
            out += evenRect(r.intersected(bounds), size);
        return out;
    }
    const double sx = double(size.width()) / clean.width();
    const double sy = double(size.height()) / clean.height();
    for (const QRect& r : region) {
        // A pixel or two more on each side: the filter reads its neighbours.
        const int x0 = int(std::floor(r.left() * sx)) - 2;
        const int y0 = int(std::floor(r.top() * sy)) - 2;
        const int x1 = int(std::ceil((r.right() + 1) * sx)) + 2;
        const int y1 = int(std::ceil((r.bottom() + 1) * sy)) + 2;
        out += evenRect(QRect(x0, y0, x1 - x0, y1 - y0).intersected(bounds), size);
    }
    return out;
}

void ScreenCapture::Impl::convert(const QRect& r)
{
    if (r.isEmpty())
        return;
    const QImage* source = &clean;
    if (!scaled.isNull()) {
        libyuv::ARGBScaleClip(clean.constBits(), int(clean.bytesPerLine()), clean.width(), clean.height(),
                              scaled.bits(), int(scaled.bytesPerLine()), size.width(), size.height(), r.x(), r.y(),
                              r.width(), r.height(), libyuv::kFilterBilinear);
        source = &scaled;
    }
    VideoPicture& p = *current;
    libyuv::ARGBToI420(source->constBits() + size_t(r.y()) * size_t(source->bytesPerLine()) + size_t(r.x()) * 4,
                       int(source->bytesPerLine()), p.y() + r.y() * p.strideY() + r.x(), p.strideY(),
                       p.u() + (r.y() / 2) * p.strideUV() + r.x() / 2, p.strideUV(),
                       p.v() + (r.y() / 2) * p.strideUV() + r.x() / 2, p.strideUV(), r.width(), r.height());
}

QRect ScreenCapture::Impl::pointerRect() const
{
    const ScreenGrab::Pointer& pointer = grab->pointer();
    if (pointer.image.isNull())
        return {};
    QRect at = pointer.rect();
    if (!scaled.isNull())
        at.moveTopLeft(QPoint(int(at.x() * double(size.width()) / clean.width()),
                              int(at.y() * double(size.height()) / clean.height())));
    return evenRect(at.intersected(QRect(QPoint(0, 0), size)), size);
}

void ScreenCapture::Impl::drawPointer(const QRect& part)
{
    const ScreenGrab::Pointer& pointer = grab->pointer();
    QRect at = pointer.rect();
    if (!scaled.isNull())
        at.moveTopLeft(QPoint(int(at.x() * double(size.width()) / clean.width()),
                              int(at.y() * double(size.height()) / clean.height())));
    const QImage& source = scaled.isNull() ? clean : scaled;
    QImage patch = source.copy(part);
    {
        QPainter painter(&patch);
        painter.drawImage(at.topLeft() - part.topLeft(), pointer.image);
    }
    VideoPicture& p = *current;
    libyuv::ARGBToI420(patch.constBits(), int(patch.bytesPerLine()), p.y() + part.y() * p.strideY() + part.x(),
                       p.strideY(), p.u() + (part.y() / 2) * p.strideUV() + part.x() / 2, p.strideUV(),
                       p.v() + (part.y() / 2) * p.strideUV() + part.x() / 2, p.strideUV(), part.width(),
                       part.height());
}
