#include "recording/DiskGuard.h"

namespace DiskGuard {

Action action(qint64 free, bool withScreen)
{
    if (free < stopBelow)
        return Action::stopRecording;
    if (free <= screenStopAtOrBelow && withScreen)
        return Action::stopScreen;
    if (free < warnBelow)
        return Action::low;
    return Action::ok;
}

}  // namespace DiskGuard
