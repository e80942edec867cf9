/*
 * Turns one stored ratio, seconds of work per second of sound, into a rough waiting time for job
 * texts. record() replaces the ratio, measured() reads it back, and status() adds what estimate()
 * makes of it.
 */
#include "speech/TranscribeSpeed.h"

#include "base/Settings.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace TranscribeSpeed {

namespace {

const QString key = u"transcribeSecondsPerSecond"_s;

}  // namespace

std::optional<double> measured()
{
    // The default 0 stands for no measure, and a stored value that is not finite and positive is
    // treated the same way.
    const double value = Settings::standard().doubleValue(key, 0);
    if (!std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

void record(double soundSeconds, double workSeconds)
{
    if (!std::isfinite(soundSeconds) || !std::isfinite(workSeconds) || soundSeconds < 20 || workSeconds <= 0)
        return;
    // Each accepted run replaces the last one, with no averaging: 600 s of sound done in 120 s
    // stores 0.2.
    Settings::standard().set(key, workSeconds / soundSeconds);
}

QString estimate(double soundSeconds)
{
    const auto speed = measured();
    if (!speed || !std::isfinite(soundSeconds) || soundSeconds <= 0)
        return {};
    const double seconds = soundSeconds * *speed;
    if (seconds < 60)
        return QCoreApplication::translate("TranscribeSpeed", "这台电脑上不到一分钟");
    // Rounding to minutes comes before the split into hours, so the rest stays within 0 to 59. At
    // a ratio of 0.5, 15000 s of sound gives 7500 s, 125 minutes, shown as 2 hours 5 minutes.
    const qint64 minutes = std::max<qint64>(1, std::llround(seconds / 60));
    if (minutes < 60)
        return QCoreApplication::translate("TranscribeSpeed", "这台电脑上大约要 %n 分钟", nullptr, int(minutes));
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QCoreApplication::translate("TranscribeSpeed", "这台电脑上大约要 %n 小时", nullptr, int(hours));
    return QCoreApplication::translate("TranscribeSpeed", "这台电脑上大约要 %1 小时 %2 分钟").arg(hours).arg(rest);
}

QString status(const QString& status, double soundSeconds)
{
    const QString about = estimate(soundSeconds);
    if (about.isEmpty())
        return status + u'…';
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside status is left
    // alone.
    return QCoreApplication::translate("TranscribeSpeed", "%1（%2）…").arg(status, about);
}

}  // namespace TranscribeSpeed
