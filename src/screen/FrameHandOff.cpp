/*
 * Passes the newest picture to a receiver about once a second, from a thread of its own. Producers
 * only overwrite one shared slot, so a slow receiver costs skipped pictures and never a growing
 * queue. One mutex guards the slot, the pause, the time shift and the end flag, and one condition
 * variable tells the thread of changes.
 */
#include "screen/FrameHandOff.h"

#include "platform/screen/ScreenCapture.h"

#include <pthread.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::duration every = std::chrono::seconds(1);
// Never closer than this after the last frame, however late the one before came.
constexpr Clock::duration closest = std::chrono::milliseconds(900);

}  // namespace

FrameHandOff::FrameHandOff(double audioStart) : audioStart_(audioStart) {}

FrameHandOff::~FrameHandOff()
{
    end();
    join();
}

void FrameHandOff::start(Receiver receiver)
{
    if (clock_.joinable() || !receiver)
        return;
    receiver_ = std::move(receiver);
    clock_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "kest.screen.hand");
        run();
    });
}

void FrameHandOff::look(Picture picture)
{
    {
        std::lock_guard hold(lock_);
        latest_ = std::move(picture);
    }
    wake_.notify_all();
}

void FrameHandOff::pause()
{
    std::lock_guard hold(lock_);
    paused_ = true;
}

void FrameHandOff::resume(double adding)
{
    {
        std::lock_guard hold(lock_);
        // A resume without a pause adds nothing, so each pause shifts the time line once.
        if (!paused_)
            return;
        paused_ = false;
        shift_ += adding;
    }
    wake_.notify_all();
}

void FrameHandOff::end()
{
    {
        std::lock_guard hold(lock_);
        ended_ = true;
    }
    wake_.notify_all();
}

void FrameHandOff::join()
{
    // A mutex apart from lock_: the thread needs lock_ to see ended_, so joining while holding it
    // would deadlock.
    std::lock_guard hold(joining_);
    if (clock_.joinable())
        clock_.join();
}

void FrameHandOff::run()
{
    std::unique_lock hold(lock_);
    Clock::time_point due = Clock::now() + every;
    for (;;) {
        // Only the end cuts this wait short; new looks and resumes wake it but fail the test.
        if (wake_.wait_until(hold, due, [this] { return ended_; }))
            return;
        // Due: the first look, or the first after a pause, goes at once when it comes.
        wake_.wait(hold, [this] { return ended_ || (latest_ && !paused_); });
        if (ended_)
            return;
        const Picture picture = latest_;
        // Host clock 110 with sound from 100 and 3 s cut out gives 7.
        const double time = hostClockSeconds() - audioStart_ - shift_;
        const Clock::time_point handed = Clock::now();
        // Unlocked, so look, pause and end never wait for the conversion or the receiver.
        hold.unlock();
        receiver_(picture->toImage(), time);
        hold.lock();
        // Due at 10.0 but handed at 10.3, the next is due at 11.2, not 11.0; handed at 10.05, it
        // keeps the beat at 11.0.
        due = std::max(due + every, handed + closest);
    }
}
