#pragma once

// A CPU hog for the figures "under load": stress-ng's CPU workers, twice as many
// as the cores this process may run on, on those cores (a child keeps its
// parent's affinity); ended with the object.

#include <QProcess>
#include <QStringList>

#include <sched.h>

inline int allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

class CpuHog {
public:
    // `cores`: how many cores the workers share (0: the ones this thread may run on).
    explicit CpuHog(bool on, int cores = 0)
    {
        if (!on)
            return;
        const int n = 2 * (cores > 0 ? cores : allowedCores());
        process_.start(QStringLiteral("stress-ng"), {QStringLiteral("--cpu"), QString::number(n),
                                                     QStringLiteral("--timeout"), QStringLiteral("3600s"),
                                                     QStringLiteral("--quiet")});
        process_.waitForStarted();
    }
    ~CpuHog()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();  // stress-ng ends its workers with itself
        if (!process_.waitForFinished(20'000)) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }
    CpuHog(const CpuHog&) = delete;
    CpuHog& operator=(const CpuHog&) = delete;
    bool isRunning() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};
