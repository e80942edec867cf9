#pragma once

#include "platform/power/InhibitorLock.h"

// Keeps the machine from going to sleep or idling while it lives: a logind
// inhibitor lock ("sleep:idle", mode "block").
class SleepInhibitor : public InhibitorLock {
public:
    inline static const QString what = QStringLiteral("sleep:idle");
    inline static const QString mode = QStringLiteral("block");

    SleepInhibitor(const QString& who, const QString& why, QObject* parent = nullptr)
        : InhibitorLock(what, mode, who, why, parent)
    {
    }
};
