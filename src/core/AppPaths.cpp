#include "core/AppPaths.h"

#include "base/Paths.h"
#include "base/Settings.h"
#include "base/TextTrim.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace AppPaths {

namespace {

std::optional<QString> storedOverride() { return Settings::standard().string(dataRootKey); }

}  // namespace

QString defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Orlatch"_s;
}

QString root() { return root(storedOverride()); }

QString root(const std::optional<QString>& override)
{
    if (!override || trimSpacesAndTabs(*override).isEmpty())
        return defaultRoot();
    // A relative path is taken from the working folder, as a file URL made from it would be.
    QString path = QFileInfo(Paths::expandTilde(*override)).absoluteFilePath();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool isCustomRoot()
{
    const auto stored = storedOverride();
    return stored && !trimSpacesAndTabs(*stored).isEmpty();
}

}  // namespace AppPaths
