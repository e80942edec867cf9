/*
 * Both operations fail with an exception here, so working audio handling comes only from an
 * override.
 */
#include "services/AudioService.h"

#include <stdexcept>

QCoro::Task<> AudioService::compress(QString, QString)
{
    throw std::runtime_error("no recording engine to compress the raw audio");
    // Makes the function a coroutine, so the exception is held in the task and reaches whoever
    // awaits it.
    co_return;
}

QString AudioService::readableCopy(const QString&)
{
    throw std::runtime_error("no recording engine to copy the raw audio");
}
