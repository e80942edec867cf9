#pragma once

#include "services/AudioService.h"

// The recording engine's sound files as the central model's jobs use them.
class EngineAudio : public AudioService {
public:
    QCoro::Task<> compress(QString raw, QString target) override;
    QString readableCopy(const QString& raw) override;
};
