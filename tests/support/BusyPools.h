#pragma once

#include "base/BackgroundPool.h"

#include <QSemaphore>
#include <QThreadPool>

// Every thread of Qt's pool and of the app's background pool held by a task that waits until
// release() or the end of this object: long jobs of other parts, as on a machine of two cores.
class BusyPools {
public:
    BusyPools()
        : pools_{QThreadPool::globalInstance(), backgroundPool()},
          count_(pools_[0]->maxThreadCount() + pools_[1]->maxThreadCount())
    {
        for (QThreadPool* pool : pools_)
            for (int i = 0; i < pool->maxThreadCount(); ++i)
                pool->start([this] {
                    started_.release();
                    gate_.acquire();
                });
        started_.acquire(count_);  // all of them hold a thread now
    }
    ~BusyPools()
    {
        release();
        for (QThreadPool* pool : pools_)
            pool->waitForDone();
    }
    BusyPools(const BusyPools&) = delete;
    BusyPools& operator=(const BusyPools&) = delete;

    void release()
    {
        if (!released_)
            gate_.release(count_);
        released_ = true;
    }

private:
    QThreadPool* const pools_[2];
    const int count_;
    bool released_ = false;
    QSemaphore started_;
    QSemaphore gate_;
};
