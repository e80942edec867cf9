/*
 * Pointer events, the timer and reset() all go through setInside(), which signals only real
 * changes.
 */
#include "captions/CaptionHover.h"

CaptionHover::CaptionHover(QObject* parent)
    : QObject(parent)
{
    leaving_.setSingleShot(true);
    leaving_.setTimerType(Qt::PreciseTimer);
    connect(&leaving_, &QTimer::timeout, this, [this] { setInside(false); });
}

void CaptionHover::enter()
{
    // Without this, a hide still pending from an earlier exit would fire under the returned
    // pointer.
    leaving_.stop();
    setInside(true);
}

void CaptionHover::leave()
{
    leaving_.stop();
    leaving_.start(leaveDelayMs);
}

void CaptionHover::reset()
{
    leaving_.stop();
    setInside(false);
}

void CaptionHover::setInside(bool inside)
{
    if (inside_ == inside)
        return;
    inside_ = inside;
    emit insideChanged();
}
