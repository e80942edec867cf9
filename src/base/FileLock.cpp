#include "base/FileLock.h"

#include "base/FileError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace {

// Not inherited: a helper program the holder starts must not keep its lock alive.
constexpr int openFlags = O_CLOEXEC | O_NOFOLLOW;

}  // namespace

std::optional<FileLock> FileLock::tryTake(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | openFlags, 0600);
    if (fd < 0)
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    int taken;
    do
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::nullopt;
        throw FileError(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    return FileLock(path, fd);
}

bool FileLock::isHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | openFlags);
    if (fd < 0)
        return false;
    int taken;
    do
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    const bool held = taken != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // lets go of the lock when this look took it
    return held;
}

FileLock::FileLock(FileLock&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FileLock::removeFile()
{
    if (fd_ >= 0)
        ::unlink(QFile::encodeName(path_).constData());
}
