/*
 * Keeps a copy of the page's slides and an index into it; the picture, caption, position line and
 * actions are worked out from the slide current() returns. refresh() rebuilds the copy and the
 * filmstrip when the page's open slide or the model's revision changes. Stepping moves only the
 * index and leaves the page's open slide alone. Deleting and closing go the other way: they act on
 * the model or the page, and the gallery learns of it through the signals it follows.
 */
#include "ui/session/slides/SlideGallery.h"
#include "base/Background.h"

#include "app/model/AppModel.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "player/MediaPlayer.h"
#include "slides/SlideThumbnails.h"
#include "summary/SlideNotes.h"
#include "ui/session/SessionPane.h"
#include "ui/session/slides/SlideImages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

using namespace Qt::StringLiterals;

SlideGallery::SlideGallery(SessionPane& page, QObject* parent)
    : QObject(parent),
      page_(page),
      strip_({"index", "clock", "image"}, this, RowListModel::Match::byKey),
      refresh_(*this, [this] { refresh(); })
{
    refresh_.follow(&page_, &SessionPane::openSlideChanged);
    refresh_.follow(&page_.model(), &AppModel::revisionChanged);
    // The player's availability is read live by canPlay() and is not part of the copied state, so
    // a change signal is enough and the rows need no rebuild.
    connect(page_.player(), &MediaPlayer::availableChanged, this, &SlideGallery::changed);
    refresh();
}

// A store that throws for this slide gives an empty path. SlideImages::source() turns that into an
// empty address, and reveal() does nothing with it.
QString SlideGallery::imageFile(const Slide& slide) const
{
    try {
        return page_.model().store().slideImageURL(slide.file, page_.id());
    } catch (const std::exception&) {
        return {};
    }
}

void SlideGallery::refresh()
{
    const auto open = page_.openSlide();
    const bool valid = SessionStore::isValidId(page_.id());
    slides_ = open && valid ? page_.model().slides(page_.id()) : std::vector<Slide>();
    // A slide matches when its time and its file are both the open one's.
    const auto match = open ? std::find_if(slides_.begin(), slides_.end(),
                                           [&](const Slide& s) { return s.time == open->time && s.file == open->file; })
                            : slides_.end();
    const bool shown = match != slides_.end();
    // The index is taken from the page only when its open slide differs from the last one seen. If
    // the user opened slide 2 and stepped to 5, a model revision leaves the index at 5 instead of
    // throwing the view back to 2.
    if (shown && open != opened_)
        index_ = int(match - slides_.begin());
    opened_ = open;
    shown_ = shown;
    // The empty case is split off because std::clamp needs its upper bound not to be below the
    // lower, and count() - 1 would be -1. With index 5 and five slides left, the index becomes 4.
    index_ = slides_.empty() ? 0 : std::clamp(index_, 0, count() - 1);

    std::vector<QVariantMap> rows;
    for (int i = 0; i < count(); ++i)
        rows.push_back({{u"index"_s, i},
                        {u"clock"_s, Transcript::clock(slides_[size_t(i)].time)},
                        {u"image"_s, SlideImages::source(imageFile(slides_[size_t(i)]), SlideThumbnails::stripPixels)}});
    strip_.setRows(std::move(rows));
    emit changed();
}

std::optional<Slide> SlideGallery::current() const
{
    if (slides_.empty())
        return std::nullopt;
    return slides_[size_t(std::min(index_, count() - 1))];
}

QString SlideGallery::positionText() const
{
    const auto slide = current();
    if (!slide)
        return {};
    // The total fills %1 and the one-based position %2, so index 2 of 12 slides reads as the third
    // of 12.
    return tr("%1 张中的第 %2 张 · %3").arg(count()).arg(index_ + 1).arg(Transcript::clock(slide->time));
}

QUrl SlideGallery::image() const
{
    const auto slide = current();
    return slide ? SlideImages::source(imageFile(*slide), SlideThumbnails::galleryPixels) : QUrl();
}

// The comparison is strict and relies on paragraphs in time order. With paragraphs at 0–10 and
// 12–20, a slide at 10 gets the second one. A slide at or after the last end gets nothing.
std::optional<QString> SlideGallery::said(const Slide& slide) const
{
    for (const TranscriptParagraph& p : page_.model().readableParagraphs(page_.id()))
        if (p.end > slide.time)
            return p.text;
    return std::nullopt;
}

QString SlideGallery::caption() const
{
    const auto slide = current();
    if (!slide)
        return {};
    // Speech comes first. When there is none, or it shortens to an empty line, the text read from
    // the picture is used.
    if (const auto spoken = said(*slide); spoken && !Slides::oneLine(*spoken, captionLimit).isEmpty())
        return tr("讲这张时说的：「%1」").arg(Slides::oneLine(*spoken, captionLimit));
    if (!slide->text.isEmpty())
        return tr("图上的字：%1").arg(Slides::oneLine(slide->text, captionLimit));
    return {};
}

bool SlideGallery::canPlay() const { return page_.player()->available(); }

void SlideGallery::choose(int index)
{
    // Indexes out of range are ignored, not wrapped, so stepping past the first or last slide does
    // nothing.
    if (index < 0 || index >= count() || index == index_)
        return;
    index_ = index;
    emit changed();
}

// Only a negative direction goes back; zero counts as forward.
void SlideGallery::step(int direction) { choose(index_ + (direction < 0 ? -1 : 1)); }

void SlideGallery::play()
{
    if (const auto slide = current(); slide && canPlay())
        page_.player()->play(slide->time);
}

void SlideGallery::copyImage() { copyImageTask(); }

QCoro::Task<> SlideGallery::copyImageTask()
{
    const auto slide = current();
    if (!slide)
        co_return;
    // The gallery can be destroyed while the read is awaited, so members are touched afterwards
    // only once this pointer is known to be set.
    QPointer<SlideGallery> self(this);
    // Read at full size off the main thread; the clipboard is the main thread's.
    // The work is named before the wait: a capturing lambda made inside the
    // co_await expression is destroyed twice by this compiler.
    const QString file = imageFile(*slide);
    QFuture<QImage> reading = QtConcurrent::run(backgroundPool(), [file] { return QImageReader(file).read(); });
    const QImage full = co_await reading;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A picture that could not be read ends the copy before clear(), so the clipboard keeps what
    // it had.
    if (!self || full.isNull() || !clipboard)
        co_return;
    clipboard->clear();
    clipboard->setImage(full);
    if (!copied_) {
        copied_ = true;
        emit copiedChanged();
    }
    // Each copy times its own wait; the first to end clears the check mark.
    QTimer::singleShot(copiedMs, this, [self] {
        if (self && self->copied_) {
            self->copied_ = false;
            emit self->copiedChanged();
        }
    });
}

// Uses the same paragraph rule as said(), but needs the start time for scrolling. The target is
// worked out before the page is changed.
void SlideGallery::showInTranscript()
{
    const auto slide = current();
    if (!slide)
        return;
    const auto paragraphs = page_.model().readableParagraphs(page_.id());
    std::optional<double> target;
    for (const TranscriptParagraph& p : paragraphs)
        if (p.end > slide->time) {
            target = p.start;
            break;
        }
    // A slide shown after the last words goes to the last paragraph; without paragraphs the target
    // stays empty.
    if (!target && !paragraphs.empty())
        target = paragraphs.back().start;
    page_.setOpenSlide(std::nullopt);
    page_.setTab(SessionPane::Tab::transcript);
    page_.scrollTo(target);
}

void SlideGallery::reveal()
{
    if (const auto slide = current(); slide && !imageFile(*slide).isEmpty())
        page_.model().services().desktop->reveal(imageFile(*slide));
}

void SlideGallery::remove()
{
    const auto slide = current();
    if (!slide)
        return;
    page_.model().deleteSlide(*slide, page_.id());
    // The gallery closes after a deletion and does not move on to a neighbouring slide.
    page_.setOpenSlide(std::nullopt);
}

void SlideGallery::close() { page_.setOpenSlide(std::nullopt); }
