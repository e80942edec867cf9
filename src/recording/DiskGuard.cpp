#include "recording/DiskGuard.h"

#include <QFile>

#include <sys/statvfs.h>

namespace DiskGuard {

qint64 freeBytes(const QString& path)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0 || info.f_frsize == 0)
        return unknown;
    // f_bavail leaves out the blocks kept for root: the room an app really has.
    const auto bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return bytes > static_cast<unsigned long long>(unknown) ? unknown : qint64(bytes);
}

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
