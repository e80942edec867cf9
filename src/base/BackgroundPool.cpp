#include "base/BackgroundPool.h"

#include <QThread>

#include <algorithm>

QThreadPool* backgroundPool()
{
    // Never deleted: work may still end while the process exits.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        // Some of the work waits (a display that does not answer, a disk, a bus): more threads
        // than cores keep the rest moving.
        made->setMaxThreadCount(std::max(8, 2 * QThread::idealThreadCount()));
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return pool;
}

void settleBackgroundWork(std::chrono::milliseconds limit)
{
    backgroundPool()->waitForDone(int(limit.count()));
}
