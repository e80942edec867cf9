#include "platform/system/MachineInfo.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace MachineInfo {

namespace {

QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The device tree ends its strings with a NUL.
    return QString::fromUtf8(file.readLine()).remove(QChar(0)).trimmed();
}

bool meaningful(const QString& s)
{
    static const QStringList placeholders = {QStringLiteral("To Be Filled By O.E.M."),
                                             QStringLiteral("System Product Name"),
                                             QStringLiteral("Default string"),
                                             QStringLiteral("None")};
    return !s.isEmpty() && !placeholders.contains(s, Qt::CaseInsensitive);
}

}  // namespace

QString systemRelease()
{
    return QSysInfo::prettyProductName() + u", Linux "_s + QSysInfo::kernelVersion();
}

QString machineModel()
{
    const QString tree = firstLine(QStringLiteral("/proc/device-tree/model"));
    if (meaningful(tree))
        return tree;
    const QString vendor = firstLine(QStringLiteral("/sys/devices/virtual/dmi/id/sys_vendor"));
    const QString product = firstLine(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (meaningful(product))
        return meaningful(vendor) && !product.startsWith(vendor) ? vendor + u' ' + product : product;
    return QSysInfo::currentCpuArchitecture();
}

QStringList preferredLanguages()
{
    const QStringList languages = QLocale::system().uiLanguages();
    QStringList out;
    for (const QString& l : languages)
        if (l != u"C"_s && l != u"POSIX"_s)
            out.append(l);
    return out;
}

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    return qint64(pages) * qint64(size);
}

}  // namespace MachineInfo
