#include "speech/SerialLock.h"

#include "base/Background.h"

SerialLock& SerialLock::shared()
{
    static SerialLock* lock = new SerialLock;
    return *lock;
}

SerialLock::SerialLock()
{
    // One thread takes the queued operations first in, first out.
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);
}

QCoro::Task<> SerialLock::run(std::function<void()> operation)
{
    auto work = inBackground(std::move(operation), &pool_);
    co_await std::move(work);
}
