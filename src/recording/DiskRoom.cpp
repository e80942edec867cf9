#include "recording/DiskRoom.h"

#include "recording/DiskGuard.h"
#include "screen/VideoPlan.h"

#include <cmath>

using namespace Qt::StringLiterals;

bool DiskRoom::needsAttention() const
{
    return which == Case::shortRoom || which == Case::lowForSound || which == Case::soundOnly;
}

qint64 DiskRoom::hourCost() { return (VideoPlan::averageBitRate / 8 * 3600) * 2 + 150'000'000; }

DiskRoom DiskRoom::classify(qint64 free, bool withScreen)
{
    if (!withScreen)
        return free < DiskGuard::warnBelow ? lowForSound(free) : hiddenRoom();
    if (free < VideoPlan::minimumFreeBytes)
        return soundOnlyRoom();
    const auto h = int(std::trunc(double(free - reserve) / double(hourCost())));
    if (h >= 10)
        return plenty(free);
    if (h >= 3)
        return inHours(free, h);
    return shortOf(h);
}
