#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Every thread of the global pool held by a task that waits until release() or
// the end of this object: long jobs of other parts, as on a machine of two cores.
class BusyGlobalPool {
public:
    BusyGlobalPool() : count_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < count_; ++i)
            pool->start([this] {
                started_.release();
                gate_.acquire();
            });
        started_.acquire(count_);  // all of them hold a thread now
    }
    ~BusyGlobalPool()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
    BusyGlobalPool(const BusyGlobalPool&) = delete;
    BusyGlobalPool& operator=(const BusyGlobalPool&) = delete;

    void release()
    {
        if (!released_)
            gate_.release(count_);
        released_ = true;
    }

private:
    const int count_;
    bool released_ = false;
    QSemaphore started_;
    QSemaphore gate_;
};
