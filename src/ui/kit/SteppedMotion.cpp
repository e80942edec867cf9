#include "ui/kit/SteppedMotion.h"

#include "ui/kit/Theme.h"

#include <QCoreApplication>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

// The one beat every moving motion steps on. A QTimer, not a Qt Quick animation: a running
// animation keeps the window drawing at the screen's rate whether or not anything changed.
class MotionBeat : public QObject {
public:
    static MotionBeat& instance()
    {
        static QPointer<MotionBeat> beat;
        if (!beat)
            beat = new MotionBeat(QCoreApplication::instance());
        return *beat;
    }
    void join(SteppedMotion* motion)
    {
        if (!motions_.contains(motion))
            motions_.append(motion);
        if (!timer_.isActive())
            timer_.start();
    }
    void leave(SteppedMotion* motion)
    {
        motions_.removeAll(motion);
        if (motions_.isEmpty())
            timer_.stop();
    }
    bool beating() const { return timer_.isActive(); }

private:
    explicit MotionBeat(QObject* parent) : QObject(parent)
    {
        timer_.setInterval(SteppedMotion::beatMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // A step may stop or end another motion (a binding hides its item): each still here steps.
            const QList<SteppedMotion*> now = motions_;
            for (SteppedMotion* motion : now)
                if (motions_.contains(motion))
                    motion->advance();
        });
    }
    QList<SteppedMotion*> motions_;
    QTimer timer_;
};

SteppedMotion::SteppedMotion(QObject* parent) : QObject(parent)
{
    connect(Theme::instance(), &Theme::motionChanged, this, &SteppedMotion::update);
}

SteppedMotion::~SteppedMotion()
{
    if (moving_)
        MotionBeat::instance().leave(this);
}

void SteppedMotion::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    emit runningChanged();
    update();
}

void SteppedMotion::setSteps(int steps)
{
    steps = std::max(steps, 1);
    if (steps == steps_)
        return;
    steps_ = steps;
    emit stepsChanged();
    if (step_ >= steps_) {
        step_ = 0;
        emit stepChanged();
    }
    joinOrLeave();
}

void SteppedMotion::setItem(QQuickItem* item)
{
    itemSet_ = true;
    if (item == item_)
        return;
    follow(item);
    emit itemChanged();
}

bool SteppedMotion::beating() { return MotionBeat::instance().beating(); }

// A loop steps on every beat; a motion of one step only follows its source, so it takes the beat
// only while its value lags behind: a meter over a level that stands still wakes nothing.
bool SteppedMotion::needsBeat() const { return moving_ && (steps_ > 1 || value_ != source_); }

void SteppedMotion::joinOrLeave()
{
    if (needsBeat())
        MotionBeat::instance().join(this);
    else
        MotionBeat::instance().leave(this);
}

double SteppedMotion::wave() const { return (1.0 - std::cos(2.0 * std::numbers::pi * step_ / steps_)) / 2.0; }

void SteppedMotion::componentComplete()
{
    complete_ = true;
    if (!itemSet_)
        follow(qobject_cast<QQuickItem*>(parent()));
    update();
}

void SteppedMotion::follow(QQuickItem* item)
{
    disconnect(itemVisible_);
    disconnect(itemWindow_);
    item_ = item;
    if (item) {
        // visibleChanged comes whenever the item's shown state changes, its parents' included.
        itemVisible_ = connect(item, &QQuickItem::visibleChanged, this, &SteppedMotion::update);
        itemWindow_ = connect(item, &QQuickItem::windowChanged, this, &SteppedMotion::followWindow);
    }
    followWindow();
}

void SteppedMotion::followWindow()
{
    disconnect(windowVisibility_);
    window_ = item_ ? item_->window() : nullptr;
    if (window_)
        windowVisibility_ = connect(window_, &QWindow::visibilityChanged, this, &SteppedMotion::update);
    update();
}

void SteppedMotion::update()
{
    if (!complete_)
        return;
    const bool shown = !item_
                       || (item_->isVisible() && window_ && window_->isVisible()
                           && window_->visibility() != QWindow::Minimized);
    const bool reduced = Theme::instance()->reduceMotion();
    if (reduced)
        take();
    const bool moving = running_ && shown && !reduced;
    if (moving == moving_)
        return;
    moving_ = moving;
    if (moving_) {
        take();
        joinOrLeave();
    } else {
        MotionBeat::instance().leave(this);
        if (step_ != 0) {
            step_ = 0;
            emit stepChanged();
        }
    }
    emit movingChanged();
}

void SteppedMotion::advance()
{
    const int was = step_;
    step_ = (step_ + 1) % steps_;
    if (step_ != was)
        emit stepChanged();
    take();
    joinOrLeave();
}

void SteppedMotion::setSource(double source)
{
    if (source == source_)
        return;
    source_ = source;
    emit sourceChanged();
    if (complete_ && Theme::instance()->reduceMotion())
        take();
    joinOrLeave();
}

void SteppedMotion::take()
{
    if (value_ == source_)
        return;
    value_ = source_;
    emit valueChanged();
}
