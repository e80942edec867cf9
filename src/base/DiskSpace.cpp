#include "base/DiskSpace.h"

#include <QFile>

#include <cmath>
#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

namespace DiskSpace {

qint64 freeBytes(const QString& path)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0 || info.f_frsize == 0)
        return unknown;
    // f_bavail leaves out the blocks kept for root: the room an app really has.
    const auto bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return bytes > static_cast<unsigned long long>(unknown) ? unknown : qint64(bytes);
}

QString sizeText(qint64 bytes)
{
    const double g = double(bytes) / 1e9;
    if (g >= 1000)
        return QString::asprintf("%.1f TB", g / 1000);
    if (g >= 10)
        return QString::number(qint64(std::round(g))) + u" GB"_s;
    if (g >= 1)
        return QString::asprintf("%.1f GB", g);
    return QString::number(qint64(std::round(double(bytes) / 1e6))) + u" MB"_s;
}

}  // namespace DiskSpace
