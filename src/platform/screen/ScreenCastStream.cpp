/*
 * Receives a screen cast from PipeWire on a thread of its own and keeps the newest picture and
 * pointer for readers on other threads. The constructor connects and offers the formats it can
 * read; onParamChanged() stores the agreed format and asks for buffers, and onProcess() then
 * passes the newest buffer through take(), readPointer() and copy(). Results and the end state are
 * shared under one mutex, and a wait condition wakes waitForFrame() on a new frame or on the end.
 * Calls into PipeWire from outside its thread need the loop's lock, and the thread must be stopped
 * before the context and loop are destroyed.
 */
#include "platform/screen/ScreenCastStream.h"

#include <libyuv/convert_argb.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QRect>
#include <QWaitCondition>

#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int cursorSide = 64;  // the largest pointer picture asked for, in pixels

void initOnce()
{
    static std::once_flag once;
    // Several streams may be constructed, possibly on different threads, yet the library is
    // initialised just once in the process.
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

struct ScreenCastStream::Impl {
    // Each of these four is made from the one before it, and any may still be null after a failed
    // start, which is why the destructor tests them.
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    quint32 node = 0;
    int maxFrameRate = 15;

    // Set on the loop's thread once the format is agreed.
    spa_video_info_raw format{};
    bool streaming = false;

    // Guards frame, pointer, ended and endReason, which readers copy from other threads. The
    // format and the cursor fields at the end are used only on the loop's thread and need no lock.
    mutable QMutex lock;
    mutable QWaitCondition arrived;
    Frame frame;
    Pointer pointer;
    bool ended = false;
    QString endReason;

    // The first reason stays: an error followed by the disconnect it causes still reports the
    // error. Waiters are woken so they do not sit out their timeout. The mutex is not recursive,
    // so callers must not hold it.
    void end(const QString& reason)
    {
        QMutexLocker hold(&lock);
        if (ended)
            return;
        ended = true;
        endReason = reason;
        arrived.wakeAll();
    }

    static void onCoreError(void* data, uint32_t id, int, int res, const char* message)
    {
        auto* self = static_cast<Impl*>(data);
        // Only an error on the core itself means the connection is lost; errors about other
        // objects do not end the stream here.
        if (id == PW_ID_CORE)
            self->end(u"PipeWire: "_s + QString::fromUtf8(message ? message : spa_strerror(res)));
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Impl*>(data);
        if (state == PW_STREAM_STATE_STREAMING)
            self->streaming = true;
        if (state == PW_STREAM_STATE_ERROR)
            self->end(u"the screen cast failed: "_s + QString::fromUtf8(error ? error : "unknown error"));
        else if (state == PW_STREAM_STATE_UNCONNECTED)
            self->end(u"the screen cast ended"_s);
    }

    // Called when a parameter of the stream changes. A null param means the format was cleared,
    // and other ids are of no interest, so both leave the stored format as it is. An accepted raw
    // video format is answered with the buffers and metadata wanted for it.
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        if (!param || id != SPA_PARAM_Format)
            return;
        spa_video_info_raw info{};
        uint32_t mediaType = 0;
        uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
            || mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
            return;
        self->format = info;
        // Memory we can read: shared memory, or a DMA-BUF mapped the same way.
        uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod* params[4];
        // Bit positions, not values: the buffer type parameter is a set of flags, one for each
        // memory type.
        const int dataTypes = (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_DmaBuf);
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(dataTypes)));
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
        // Room for the cursor header, the bitmap header and 64 * 64 * 4 = 16384 bytes of pixels.
        // The range below goes down to the bare cursor header, which can still carry a position.
        const int cursorBytes = int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + cursorSide * cursorSide * 4;
        params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(cursorBytes, int(sizeof(spa_meta_cursor)), cursorBytes)));
        pw_stream_update_params(self->stream, params, 4);
    }

    // Drains the queue before doing any work. With three buffers waiting, the first two go
    // straight back and only the third is copied. It is returned only after take(), because the
    // pixels are read from the buffer's own memory.
    static void onProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        pw_buffer* newest = nullptr;
        // Only the newest frame counts: older ones go back at once.
        while (pw_buffer* b = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = b;
        }
        if (!newest)
            return;
        self->take(newest->buffer);
        pw_stream_queue_buffer(self->stream, newest);
    }

    void take(spa_buffer* buffer)
    {
        // Comes before the checks on the picture, so a buffer that carries only a pointer move
        // still updates the pointer.
        readPointer(buffer);
        if (buffer->n_datas < 1)
            return;
        spa_data& plane = buffer->datas[0];
        if (!plane.chunk || plane.chunk->size == 0 || (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
            return;  // a pointer move alone, or a frame not to be trusted
        const auto* header =
            static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
        if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))
            return;
        const int width = int(format.size.width);
        const int height = int(format.size.height);
        // No usable format has been agreed yet, so the bytes could not be laid out as rows.
        if (width < 1 || height < 1)
            return;
        // Without a positive stride the rows are taken as packed at four bytes a pixel: 1920
        // pixels give 7680 bytes.
        const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : width * 4;
        void* mapped = nullptr;
        size_t mappedSize = 0;
        const std::uint8_t* pixels = static_cast<const std::uint8_t*>(plane.data);
        // A plane that already has a data pointer is read through it; only a DMA-BUF without one
        // is mapped here, for this one frame.
        if (!pixels && plane.type == SPA_DATA_DmaBuf && plane.fd >= 0) {
            // A linear DMA-BUF reads like shared memory once mapped and synchronised.
            mappedSize = size_t(plane.maxsize) + plane.mapoffset;
            // The mapping starts at zero and mapoffset is added afterwards, because mmap accepts
            // only page-aligned offsets. The size therefore covers mapoffset as well.
            mapped = mmap(nullptr, mappedSize, PROT_READ, MAP_SHARED, int(plane.fd), 0);
            if (mapped == MAP_FAILED)
                return;
            // Opens a period of CPU reading; the matching end is sent below, before the unmapping.
            dma_buf_sync sync{DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ};
            ioctl(int(plane.fd), DMA_BUF_IOCTL_SYNC, &sync);
            pixels = static_cast<const std::uint8_t*>(mapped) + plane.mapoffset;
        }
        if (pixels) {
            pixels += plane.chunk->offset;
            QRect crop(0, 0, width, height);
            if (const auto* region = static_cast<const spa_meta_region*>(
                    spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)))) {
                if (spa_meta_region_is_valid(region)) {
                    const QRect asked(region->region.position.x, region->region.position.y,
                                      int(region->region.size.width), int(region->region.size.height));
                    // The crop is cut to the frame, and if less than 2 by 2 pixels remain the
                    // whole frame is used instead.
                    const QRect inside = asked.intersected(crop);
                    if (inside.width() >= 2 && inside.height() >= 2)
                        crop = inside;
                }
            }
            // Never past what was mapped, whatever the chunk says.
            const size_t last = size_t(plane.chunk->offset) + size_t(stride) * size_t(crop.bottom())
                                + size_t(crop.right() + 1) * 4;
            // The value compared is one past the last byte to be read, counted from the start of
            // the plane. A crop of 800 by 600 at (100, 50) with stride 7680 ends at row 649 and
            // column 899, so it needs 649 * 7680 + 900 * 4 = 4987920 bytes after the chunk's
            // offset. A frame that does not fit is dropped and the previous one stays.
            if (last <= size_t(plane.maxsize)) {
                // Kept for readPointer(), which turns positions in the whole frame into positions
                // in the cropped picture.
                cropOrigin = crop.topLeft();
                copy(pixels + size_t(crop.y()) * size_t(stride) + size_t(crop.x()) * 4, stride, crop.size());
            }
        }
        // Reached whether or not the frame was copied, so each successful mapping is synchronised
        // and released once.
        if (mapped) {
            dma_buf_sync sync{DMA_BUF_SYNC_END | DMA_BUF_SYNC_READ};
            ioctl(int(plane.fd), DMA_BUF_IOCTL_SYNC, &sync);
            munmap(mapped, mappedSize);
        }
    }

    // Writes one cropped picture into the shared frame. The lock is held for the whole copy, so
    // readers get either the old picture or the complete new one, with the serial that belongs to
    // it.
    void copy(const std::uint8_t* from, int stride, QSize size)
    {
        QMutexLocker hold(&lock);
        // The last frame's memory is reused unless a reader still holds it.
        QImage& image = frame.image;
        if (image.size() != size || image.format() != QImage::Format_RGB32)
            image = QImage(size, QImage::Format_RGB32);
        // bits() detaches the image if a reader shares it, so pictures already handed out by
        // frame() keep their pixels.
        std::uint8_t* to = image.bits();
        const int toStride = int(image.bytesPerLine());
        switch (format.format) {
        case SPA_VIDEO_FORMAT_RGBx:
        case SPA_VIDEO_FORMAT_RGBA:
            // Red first in memory is libyuv's "ABGR".
            libyuv::ABGRToARGB(from, stride, to, toStride, size.width(), size.height());
            break;
        default:
            // Blue first in memory is how RGB32 lies on a little-endian machine, so these bytes
            // need no conversion. Rows go one at a time because the source's stride can be wider
            // than the image's.
            for (int row = 0; row < size.height(); ++row)
                std::memcpy(to + size_t(row) * size_t(toStride), from + size_t(row) * size_t(stride),
                            size_t(size.width()) * 4);
            break;
        }
        if (format.format == SPA_VIDEO_FORMAT_BGRA || format.format == SPA_VIDEO_FORMAT_RGBA) {
            // A screen is opaque: what the alpha says is not the picture's.
            for (int row = 0; row < size.height(); ++row) {
                // For example 0x80336699 becomes 0xFF336699: only the top byte changes.
                auto* line = reinterpret_cast<quint32*>(to + size_t(row) * size_t(toStride));
                for (int x = 0; x < size.width(); ++x)
                    line[x] |= 0xFF000000u;
            }
        }
        // The first frame gets serial 1, so 0 can stand for having seen none. All waiters wake, as
        // each compares with its own serial.
        ++frame.serial;
        arrived.wakeAll();
    }

    // Updates the pointer from the buffer's cursor metadata. Position and look arrive separately,
    // so the last bitmap and its hotspot are remembered and joined with each new position. A
    // buffer without this metadata changes nothing.
    void readPointer(spa_buffer* buffer)
    {
        const auto* cursor = static_cast<const spa_meta_cursor*>(
            spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        if (!cursor)
            return;
        QMutexLocker hold(&lock);
        if (!spa_meta_cursor_is_valid(cursor)) {
            // An invalid cursor means hidden. The serial grows only on the change from shown to
            // hidden, and cursorImage is kept so that the pointer can come back without a new
            // bitmap.
            if (!pointer.image.isNull()) {
                pointer.image = QImage();
                ++pointer.serial;
            }
            return;
        }
        QPoint hotspot(cursor->hotspot.x, cursor->hotspot.y);
        // The bitmap lies behind the cursor header in the same block, so a smaller offset, such as
        // 0, means that none was sent.
        if (cursor->bitmap_offset >= sizeof(spa_meta_cursor)) {
            const auto* bitmap = reinterpret_cast<const spa_meta_bitmap*>(
                reinterpret_cast<const std::uint8_t*>(cursor) + cursor->bitmap_offset);
            const int w = int(bitmap->size.width);
            const int h = int(bitmap->size.height);
            if (spa_meta_bitmap_is_valid(bitmap) && w > 0 && h > 0 && w <= cursorSide * 4 && h <= cursorSide * 4) {
                const std::uint8_t* bits = reinterpret_cast<const std::uint8_t*>(bitmap) + bitmap->offset;
                const int stride = bitmap->stride > 0 ? bitmap->stride : w * 4;
                QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
                const bool redFirst =
                    bitmap->format == SPA_VIDEO_FORMAT_RGBA || bitmap->format == SPA_VIDEO_FORMAT_RGBx;
                if (redFirst)
                    libyuv::ABGRToARGB(bits, stride, image.bits(), int(image.bytesPerLine()), w, h);
                else
                    for (int row = 0; row < h; ++row)
                        std::memcpy(image.scanLine(row), bits + size_t(row) * size_t(stride), size_t(w) * 4);
                // Picture and hotspot change together; a buffer without a bitmap goes on using the
                // hotspot of the picture still shown.
                cursorImage = image;
                cursorHotspot = hotspot;
            }
            // No bitmap this time: the look is unchanged.
        }
        // Moves from the hotspot's place on the whole frame to the picture's corner in the crop:
        // position (500, 300), hotspot (4, 4) and crop origin (100, 50) give (396, 246). The
        // result can be negative at the edges.
        const QPoint at = QPoint(cursor->position.x, cursor->position.y) - cursorHotspot - cropOrigin;
        // The cache key tells images apart without comparing pixels. A bitmap sent again has a new
        // key, so it counts as a new look even if it is equal.
        if (pointer.image.cacheKey() != cursorImage.cacheKey() || pointer.at != at) {
            pointer.image = cursorImage;
            pointer.at = at;
            ++pointer.serial;
        }
    }

    // The loop thread's own.
    QImage cursorImage;
    QPoint cursorHotspot;
    QPoint cropOrigin;
};

// Connects without waiting for a first frame. On failure it records the reason and returns,
// leaving an object whose methods still work and whose destructor copes with the parts that were
// made. Until the connect call takes the descriptor, each early return has to close it.
ScreenCastStream::ScreenCastStream(int fd, quint32 node, int maxFrameRate) : d(std::make_unique<Impl>())
{
    initOnce();
    d->node = node;
    // At least one frame a second, since 0 would turn the upper limit of the offered rate into
    // 0/1.
    d->maxFrameRate = std::max(1, maxFrameRate);
    d->loop = pw_thread_loop_new("kest.screen.cast", nullptr);
    if (!d->loop) {
        ::close(fd);
        d->end(u"PipeWire's loop did not start"_s);
        return;
    }
    d->context = pw_context_new(pw_thread_loop_get_loop(d->loop), nullptr, 0);
    if (!d->context || pw_thread_loop_start(d->loop) < 0) {
        ::close(fd);
        d->end(u"PipeWire's context did not start"_s);
        return;
    }
    // The loop's thread is already running, so it is held off here. No callback can run until the
    // listeners and the stream are fully set up.
    pw_thread_loop_lock(d->loop);
    d->core = pw_context_connect_fd(d->context, fd, nullptr, 0);  // takes the descriptor
    if (!d->core) {
        pw_thread_loop_unlock(d->loop);
        d->end(u"PipeWire did not take the screen cast's connection"_s);
        return;
    }
    // PipeWire keeps a pointer to this table rather than a copy, so it is static and outlives the
    // listener.
    static const pw_core_events coreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = &Impl::onCoreError;
        return e;
    }();
    // The listener macro casts the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    pw_core_add_listener(d->core, &d->coreListener, &coreEvents, d.get());
#pragma GCC diagnostic pop
    d->stream = pw_stream_new(d->core, "Orlatch screen",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    static const pw_stream_events streamEvents = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = &Impl::onStateChanged;
        e.param_changed = &Impl::onParamChanged;
        e.process = &Impl::onProcess;
        return e;
    }();
    pw_stream_add_listener(d->stream, &d->streamListener, &streamEvents, d.get());

    uint8_t buffer[1024];
    // Builds the one format offer: four 32-bit layouts that copy() can turn into RGB32, any size
    // from 1 by 1 to 16384 by 16384, and a frame rate.
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle sizeDefault{1920, 1080};
    spa_rectangle sizeMin{1, 1};
    spa_rectangle sizeMax{16384, 16384};
    // Compositors send frames as the screen changes (rate 0/1) up to a most; other sources at a rate.
    spa_fraction rateMax{uint32_t(d->maxFrameRate), 1};
    spa_fraction rateMin{0, 1};
    spa_fraction rateTop{360, 1};
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&sizeDefault, &sizeMin, &sizeMax),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rateMax, &rateMin, &rateTop),
        SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rateMax, &rateMin, &rateMax)));
    // Without the realtime flag the process callback runs on the loop's thread, where taking a
    // mutex and allocating images is acceptable. MAP_BUFFERS has PipeWire map shared memory, so
    // take() finds a data pointer there.
    const int connected = pw_stream_connect(
        d->stream, PW_DIRECTION_INPUT, node,
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    pw_thread_loop_unlock(d->loop);
    if (connected < 0)
        d->end(u"PipeWire did not connect to the screen cast: "_s + QString::fromUtf8(spa_strerror(connected)));
}

// Undoes the set-up in an order that matters. Stream and core go under the loop's lock, with their
// listeners removed first so that the disconnect does not call back into Impl. The lock is
// released before the stop, which waits for the thread and would otherwise deadlock. The context
// uses the loop, so it is destroyed before it.
ScreenCastStream::~ScreenCastStream()
{
    if (d->loop) {
        pw_thread_loop_lock(d->loop);
        if (d->stream) {
            spa_hook_remove(&d->streamListener);
            pw_stream_disconnect(d->stream);
            pw_stream_destroy(d->stream);
        }
        if (d->core) {
            spa_hook_remove(&d->coreListener);
            pw_core_disconnect(d->core);
        }
        pw_thread_loop_unlock(d->loop);
        pw_thread_loop_stop(d->loop);
    }
    if (d->context)
        pw_context_destroy(d->context);
    if (d->loop)
        pw_thread_loop_destroy(d->loop);
}

ScreenCastStream::Frame ScreenCastStream::frame() const
{
    // The copy shares its pixels with the stored image until the next frame is written, so the
    // lock is held only briefly.
    QMutexLocker hold(&d->lock);
    return d->frame;
}

ScreenCastStream::Pointer ScreenCastStream::pointer() const
{
    QMutexLocker hold(&d->lock);
    return d->pointer;
}

bool ScreenCastStream::ended() const
{
    QMutexLocker hold(&d->lock);
    return d->ended;
}

QString ScreenCastStream::endReason() const
{
    QMutexLocker hold(&d->lock);
    return d->endReason;
}

bool ScreenCastStream::waitForFrame(quint64 after, std::chrono::milliseconds timeout) const
{
    QMutexLocker hold(&d->lock);
    // Fixed once before the loop, so wake-ups that bring no newer frame do not extend the wait.
    QDeadlineTimer deadline(timeout);
    // With after = 5 it sleeps while the serial is 5 or less. After the end it no longer sleeps,
    // since no more frames are expected.
    while (d->frame.serial <= after && !d->ended) {
        if (!d->arrived.wait(&d->lock, deadline))
            break;
    }
    // Decided by the serial alone, so a newer frame that came just before the end or the timeout
    // still gives true.
    return d->frame.serial > after;
}
