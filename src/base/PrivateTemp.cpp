#include "base/PrivateTemp.h"

#include "base/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace PrivateTemp {

std::optional<QString> runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir(runtime).exists())
        return std::nullopt;
    return runtime;
}

QString folder()
{
    const auto runtime = runtimeFolder();
    // Without a runtime folder, one under the home: a name in the shared temporary
    // folder could be made first by another user, who would then keep the app from starting.
    const QString path = runtime ? *runtime + u"/orlatch"_s
                                 : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                       + u"/orlatch"_s;
    if (!runtime)
        QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    // Someone else may have made it first, or put a link there.
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0)
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
        throw FileError(path, u"not a folder of this user's alone"_s);
    return path;
}

}  // namespace PrivateTemp
