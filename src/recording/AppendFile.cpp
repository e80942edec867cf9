/*
 * Appends records through a raw file descriptor and flushes them to disk from a second thread. The
 * constructor cuts the file back to whole records before it starts that thread. append writes the
 * bytes, then raises a flag under the mutex; the thread looks at the flag once per interval and
 * syncs only when it is up. The descriptor and the size are outside the mutex, so append, sync and
 * close belong on one thread.
 */
#include "recording/AppendFile.h"

#include "base/FileError.h"
#include "core/AppLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

AppendFile::AppendFile(const QString& url, int recordSize) : url_(url)
{
    handle_ = ::open(QFile::encodeName(url).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (handle_ < 0)
        throw FileError(url, reason(errno));
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    // With 4-byte records, a file of 10 bytes gives 10 - 10 % 4 = 8, so the last 2 bytes are cut
    // off. recordSize must not be zero.
    size_ = end < 0 ? 0 : qint64(end) - qint64(end) % recordSize;
    // A torn record left by a crash would put every later one out of step.
    if (end < 0 || (end != size_ && (::ftruncate(handle_, off_t(size_)) != 0 || ::lseek(handle_, 0, SEEK_END) < 0))) {
        // Kept first, because close may overwrite errno.
        const int error = errno;
        ::close(handle_);
        handle_ = -1;
        throw FileError(url, reason(error));
    }
    syncer_ = std::thread([this] { syncLoop(); });
}

AppendFile::~AppendFile() { close(); }

bool AppendFile::append(const char* bytes, qint64 size, const QString& what)
{
    if (size <= 0)
        return true;
    if (handle_ < 0) {
        AppLog::error(what + u" write failed: "_s + reason(EBADF));
        return false;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(handle_, bytes + done, size_t(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            const int error = wrote < 0 ? errno : ENOSPC;
            AppLog::error(what + u" write failed: "_s + reason(error));
            // Take back what of this append did get in, so the file stays whole records.
            if (done > 0 && ::ftruncate(handle_, off_t(size_)) == 0)
                ::lseek(handle_, 0, SEEK_END);
            return false;
        }
        done += wrote;
    }
    size_ += size;
    {
        const std::lock_guard lock(mutex_);
        dirty_ = true;
    }
    return true;
}

void AppendFile::sync()
{
    if (handle_ < 0)
        return;
    {
        const std::lock_guard lock(mutex_);
        dirty_ = false;
    }
    if (::fdatasync(handle_) != 0)
        AppLog::error(u"sync of "_s + url_ + u" failed: "_s + reason(errno));
}

void AppendFile::syncLoop()
{
    bool reported = false;  // one line in the log, not one a second
    std::unique_lock lock(mutex_);
    while (!closing_) {
        wake_.wait_for(lock, syncEvery, [this] { return closing_; });
        if (closing_ || !dirty_)
            continue;
        // Cleared before the sync, with the lock released during it: an append meanwhile does not
        // wait for the disk, and the flag it raises brings another sync next round.
        dirty_ = false;
        lock.unlock();
        if (::fdatasync(handle_) != 0 && !std::exchange(reported, true))
            AppLog::error(u"sync of "_s + url_ + u" failed: "_s + reason(errno));
        lock.lock();
    }
}

void AppendFile::close()
{
    if (syncer_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        // The loop must have ended before the descriptor is closed, or it could sync a closed one.
        syncer_.join();
    }
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}
