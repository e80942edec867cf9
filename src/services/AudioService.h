#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The recording engine's sound files.
class AudioService {
public:
    virtual ~AudioService() = default;
    // Compresses raw audio (16 kHz mono 16-bit, no header) into target off the main
    // thread; on success the raw file is gone. Throws, leaving the raw file; by
    // default it always does.
    virtual QCoro::Task<> compress(QString raw, QString target);
    // A temporary copy of raw audio that file readers take; the caller removes it.
    // Throws when it cannot be made; by default it never can.
    virtual QString readableCopy(const QString& raw);
};
