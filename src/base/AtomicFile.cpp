#include "base/AtomicFile.h"

#include "base/FileError.h"

#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace AtomicFile {

namespace {

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

void write(const QString& path, const QByteArray& data, mode_t permissions)
{
    const QFileInfo target(path);
    // The dot keeps the temporary file out of folder views and listings of recordings.
    const QString added = u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    Q_ASSERT(added.size() + 1 == temporaryNameBytes);
    const QString temp = target.absolutePath() + u"/."_s + target.fileName() + added;
    const QByteArray tempName = QFile::encodeName(temp);

    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd < 0)
        throw FileError(path, errno);

    // fdatasync before rename: after a crash the name points at complete bytes.
    const bool written = writeAll(fd, data) && ::fdatasync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(tempName.constData());
        throw FileError(path, written ? errno : writeErrno);
    }
    if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int renameErrno = errno;
        ::unlink(tempName.constData());
        throw FileError(path, renameErrno);
    }
}

}  // namespace AtomicFile
