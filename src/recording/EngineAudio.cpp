#include "recording/EngineAudio.h"

#include "recording/AudioFiles.h"

QCoro::Task<> EngineAudio::compress(QString raw, QString target)
{
    auto compressing = AudioFiles::compressInBackground(raw, target);
    co_await std::move(compressing);
}

QString EngineAudio::readableCopy(const QString& raw) { return AudioFiles::cafCopy(raw); }
