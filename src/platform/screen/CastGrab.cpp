#include "platform/screen/CastGrab.h"

#include "platform/media/MediaError.h"
#include "platform/screen/ScreenCastPortal.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr auto firstFrameWait = std::chrono::seconds(4);

}  // namespace

struct CastGrab::Impl {
    std::shared_ptr<ScreenCastSession> session;
    QRect wanted;       // as asked, in frame coordinates; empty: all of it
    bool cursor = true;
    QRect rect;         // the part of the frame read now
    QSize frameSize;
    quint64 frameSeen = 0;
    quint64 pointerSeen = 0;
    ScreenCastStream::Frame frame;
    Pointer pointer;
    bool first = true;

    void place(QSize size)
    {
        frameSize = size;
        const QRect all(QPoint(0, 0), size);
        rect = wanted.isEmpty() ? all : wanted.intersected(all);
        if (rect.width() < 2 || rect.height() < 2)
            rect = all;  // the window shrank under the region: all of what is left
    }
};

CastGrab::CastGrab(std::shared_ptr<ScreenCastSession> session, const QRect& rect, bool cursor)
    : d(std::make_unique<Impl>())
{
    if (!session)
        throw MediaError(u"screen capture"_s, u"no screen cast"_s);
    d->session = std::move(session);
    d->wanted = rect;
    d->cursor = cursor;
    ScreenCastStream& stream = d->session->stream();
    if (!stream.waitForFrame(0, firstFrameWait))
        throw MediaError(u"screen capture"_s, stream.ended() ? stream.endReason() : u"the screen cast sends no picture"_s);
    d->frame = stream.frame();
    d->place(d->frame.image.size());
}

CastGrab::~CastGrab() = default;

QSize CastGrab::size() const { return d->rect.size(); }

const ScreenGrab::Pointer& CastGrab::pointer() const { return d->pointer; }

ScreenGrab::Changes CastGrab::poll()
{
    Changes changes;
    ScreenCastStream& stream = d->session->stream();
    if (stream.ended()) {
        changes.gone = true;
        return changes;
    }
    d->frame = stream.frame();
    if (d->frame.image.size() != d->frameSize) {
        const QSize before = d->rect.size();
        d->place(d->frame.image.size());
        if (d->rect.size() != before)
            changes.resized = true;
        d->first = true;
    }
    const QRect bounds(QPoint(0, 0), d->rect.size());
    if (d->first || d->frame.serial != d->frameSeen) {
        d->first = false;
        d->frameSeen = d->frame.serial;
        changes.picture = bounds;  // compared row by row when read
    }
    if (d->cursor) {
        const ScreenCastStream::Pointer p = stream.pointer();
        if (p.serial != d->pointerSeen) {
            d->pointerSeen = p.serial;
            const QRect before = d->pointer.rect();
            d->pointer.image = p.image;
            d->pointer.at = p.at - d->rect.topLeft();
            if (!d->pointer.rect().intersects(bounds))
                d->pointer.image = QImage();
            changes.cursor += before.intersected(bounds);
            changes.cursor += d->pointer.rect().intersected(bounds);
        }
    }
    return changes;
}

QRegion CastGrab::read(const QRegion& region, QImage& into)
{
    const QImage& frame = d->frame.image;
    if (frame.isNull())
        return {};
    QRegion changed;
    const QRect bounds(QPoint(0, 0), d->rect.size());
    for (const QRect& asked : region) {
        const QRect r = asked.intersected(bounds).intersected(QRect(QPoint(0, 0), into.size()));
        if (r.isEmpty())
            continue;
        const size_t bytes = size_t(r.width()) * 4;
        int top = -1;
        int bottom = -1;
        for (int row = 0; row < r.height(); ++row) {
            std::uint8_t* to = into.scanLine(r.y() + row) + size_t(r.x()) * 4;
            const std::uint8_t* from = frame.constScanLine(d->rect.y() + r.y() + row) + size_t(d->rect.x() + r.x()) * 4;
            if (std::memcmp(to, from, bytes) == 0)
                continue;
            std::memcpy(to, from, bytes);
            if (top < 0)
                top = row;
            bottom = row;
        }
        if (top >= 0)
            changed += QRect(r.x(), r.y() + top, r.width(), bottom - top + 1);
    }
    return changed;
}

QImage CastGrab::still(std::shared_ptr<ScreenCastSession> session, const QRect& rect)
{
    try {
        CastGrab grab(std::move(session), rect, false);
        QImage image(grab.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        grab.poll();
        grab.read(QRect(QPoint(0, 0), grab.size()), image);
        return image;
    } catch (const MediaError&) {
        return {};
    }
}
