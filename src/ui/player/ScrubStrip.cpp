/*
 * Turns pointer events into player seeks and into the state a timeline view binds to. Hover and
 * drag positions go through setHoverX, which refreshes the bubble; drags also go through seekTo,
 * which holds the newest time in pendingSeek_ until flushSeek sends it. Played width, knob and
 * ticks are computed on reading from the player's clock, duration and width_, so the signals only
 * announce that they moved. The bubble's contents are cached in updateBubble and depend on hover,
 * drag state, marks and duration together.
 */
#include "ui/player/ScrubStrip.h"

#include "base/Settings.h"
#include "library/TranscriptTime.h"
#include "ui/player/Scrub.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ScrubStrip::ScrubStrip(MediaPlayer& player, QObject* parent) : QObject(parent), player_(player)
{
    seekTimer_.setSingleShot(true);
    connect(&seekTimer_, &QTimer::timeout, this, &ScrubStrip::flushSeek);
    connect(player_.clock(), &PlaybackClock::timeChanged, this, &ScrubStrip::progressChanged);
    // Ticks, played part and bubble all scale with the duration, so a new one moves all three.
    connect(&player_, &MediaPlayer::durationChanged, this, [this] {
        emit geometryChanged();
        emit progressChanged();
        updateBubble();
    });
}

void ScrubStrip::setMarks(std::vector<Mark> marks)
{
    marks_ = std::move(marks);
    emit geometryChanged();
    updateBubble();
}

void ScrubStrip::setSaid(Said said)
{
    said_ = std::move(said);
    updateBubble();
}

void ScrubStrip::setWidth(double width)
{
    if (width == width_)
        return;
    width_ = width;
    // appear may run before layout, so its fraction waits here for the first positive width. It is
    // cleared once used, and later resizes leave the pointer alone.
    if (demoHover_ && width_ > 0) {
        const double demo = *demoHover_;
        demoHover_.reset();
        setHoverX(width_ * demo);
    }
    emit geometryChanged();
    emit progressChanged();
    updateBubble();
}

double ScrubStrip::playedWidth() const
{
    // Never narrower than the track is high, even at time 0.
    return std::max(trackHeight(), width_ * Scrub::fraction(player_.clock()->time(), player_.duration()));
}

double ScrubStrip::knobX() const { return width_ * Scrub::fraction(player_.clock()->time(), player_.duration()) - 5.5; }

QVariantList ScrubStrip::ticks() const
{
    QVariantList xs;
    for (const Mark& m : marks_)
        xs.append(width_ * Scrub::fraction(m.time, player_.duration()) - 1);
    return xs;
}

double ScrubStrip::bubbleX() const
{
    const double x = hoverX_.value_or(0);
    // Centres the bubble on the pointer, then keeps it within the strip. With width 300 and a
    // bubble of 100, x 20 gives 0, x 150 gives 100 and x 290 gives 200. A bubble wider than the
    // strip sits at 0.
    return std::min(std::max(width_ - bubbleWidth_, 0.0), std::max(x - bubbleWidth_ / 2, 0.0));
}

void ScrubStrip::setBubbleWidth(double width)
{
    if (width == bubbleWidth_)
        return;
    bubbleWidth_ = width;
    emit bubbleChanged();
}

QString ScrubStrip::timeText() const { return Transcript::clock(player_.clock()->time()); }

std::vector<double> ScrubStrip::markTimes() const
{
    std::vector<double> times;
    times.reserve(marks_.size());
    for (const Mark& m : marks_)
        times.push_back(m.time);
    return times;
}

void ScrubStrip::setHoverX(std::optional<double> x)
{
    const bool wasActive = active();
    hoverX_ = x;
    // active also covers dragging, so leaving the strip in the middle of a drag emits nothing
    // here.
    if (wasActive != active())
        emit activeChanged();
    updateBubble();
}

void ScrubStrip::setDragging(bool dragging)
{
    const bool wasActive = active();
    dragging_ = dragging;
    if (wasActive != active())
        emit activeChanged();
}

void ScrubStrip::hover(double x) { setHoverX(x); }

void ScrubStrip::leave() { setHoverX(std::nullopt); }

void ScrubStrip::drag(double x)
{
    // Set before the position, because setHoverX refreshes the bubble and a drag must show the
    // time under the pointer, not a nearby mark.
    setDragging(true);
    setHoverX(x);
    seekTo(Scrub::time(x, width_, player_.duration()));
}

void ScrubStrip::release(double x, double travel)
{
    // Cleared first so that the bubble refresh at the end can snap to marks again.
    setDragging(false);
    // Also has to precede the mark's seek: a drag seek still waiting on the timer would otherwise
    // fire later and pull playback off the mark.
    flushSeek();  // where the drag ended, at once
    if (std::abs(travel) < clickTravel) {
        const auto mark = Scrub::nearest(markTimes(), x, width_, player_.duration(), Scrub::snapDistance);
        if (mark) {
            // A mark at 65 s plays from 55 s, one at 4 s from 0.
            player_.seek(std::max(*mark - markLead, 0.0));
            emit sought(std::max(*mark - markLead, 0.0));
        }
    }
    updateBubble();
}

void ScrubStrip::cancel()
{
    if (!dragging_)
        return;
    setDragging(false);
    // The last dragged time is still sent; cancelling does not return to where playback was before
    // the drag.
    flushSeek();
    setHoverX(std::nullopt);
    updateBubble();
}

void ScrubStrip::step(int direction)
{
    // direction is a factor: -1 goes 5 s back, 1 goes 5 s forward, stopping at either end of the
    // recording.
    const double t = std::clamp(player_.clock()->time() + 5.0 * direction, 0.0, player_.duration());
    player_.seek(t);
    emit sought(t);
}

void ScrubStrip::seekTo(double time)
{
    // Later times overwrite the waiting one. After a seek at 0 ms, a request at 20 ms starts the
    // timer for the remaining 30 ms; one at 35 ms only replaces the time, and that newer time goes
    // out at about 50 ms.
    pendingSeek_ = time;
    if (!sinceSeek_.isValid() || sinceSeek_.elapsed() >= seekIntervalMs) {
        flushSeek();
    } else if (!seekTimer_.isActive()) {
        seekTimer_.start(int(seekIntervalMs - sinceSeek_.elapsed()));
    }
}

void ScrubStrip::flushSeek()
{
    // Stopping the timer and emptying pendingSeek_ before the seek means each request is sent
    // once, whether the timer, a drag or a release gets here first. With nothing pending the call
    // does nothing more.
    seekTimer_.stop();
    if (!pendingSeek_)
        return;
    const double t = *pendingSeek_;
    pendingSeek_.reset();
    sinceSeek_.start();
    player_.seek(t);
    emit sought(t);
}

void ScrubStrip::appear()
{
    const double demo = Settings::standard().doubleValue(u"KestScrubHover"_s, 0);
    if (!(demo > 0))
        return;
    if (width_ > 0)
        setHoverX(width_ * demo);
    else
        demoHover_ = demo;  // once the strip has its width
}

void ScrubStrip::updateBubble()
{
    const double duration = player_.duration();
    bool shown = hoverX_.has_value() && duration > 0;
    QString symbol, time, text;
    if (shown) {
        const double x = *hoverX_;
        std::optional<double> mark;
        if (!dragging_)
            mark = Scrub::nearest(markTimes(), x, width_, duration, Scrub::snapDistance);
        if (mark) {
            // nearest hands back a mark's time unrounded, so exact comparison finds it. Of marks
            // sharing a time, the first in marks_ is shown.
            const auto it = std::find_if(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.time == *mark; });
            symbol = MarkKinds::symbolName(it->effectiveKind());
            time = Transcript::clock(it->time);
            text = it->note.isEmpty() ? MarkKinds::label(it->effectiveKind()) : Scrub::preview(it->note);
        } else {
            const double t = Scrub::time(x, width_, duration);
            time = Transcript::clock(t);
            if (said_)
                text = said_(t).value_or(QString());
        }
    }
    // Equal contents still need the signal while shown, since bubbleX follows the pointer; a
    // bubble that stays hidden stays silent.
    if (shown == bubbleShown_ && symbol == bubbleSymbol_ && time == bubbleTime_ && text == bubbleText_) {
        if (shown)
            emit bubbleChanged();  // the place moved
        return;
    }
    bubbleShown_ = shown;
    bubbleSymbol_ = symbol;
    bubbleTime_ = time;
    bubbleText_ = text;
    emit bubbleChanged();
}
