#include "recording/RawAudioWriter.h"

#include "base/FileError.h"
#include "core/AppLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

RawAudioWriter::RawAudioWriter(const QString& url) : url_(url)
{
    handle_ = ::open(QFile::encodeName(url).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (handle_ < 0)
        throw FileError(url, reason(errno));
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    if (end < 0) {
        const int error = errno;
        ::close(handle_);
        handle_ = -1;
        throw FileError(url, reason(error));
    }
    frames_ = qint64(end) / 2;
    // A half frame left by a crash would put every later sample off by a byte.
    if (end % 2 != 0 && (::ftruncate(handle_, off_t(frames_ * 2)) != 0 || ::lseek(handle_, 0, SEEK_END) < 0)) {
        const int error = errno;
        ::close(handle_);
        handle_ = -1;
        throw FileError(url, reason(error));
    }
}

RawAudioWriter::~RawAudioWriter() { close(); }

bool RawAudioWriter::write(const SpeechBuffer& buffer) { return write(buffer.data(), qint64(buffer.size())); }

bool RawAudioWriter::write(const qint16* samples, qint64 frames)
{
    if (frames <= 0)
        return true;
    if (handle_ < 0) {
        AppLog::error(u"audio write failed: "_s + reason(EBADF));
        return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(samples);
    const qint64 total = frames * 2;
    qint64 done = 0;
    while (done < total) {
        const ssize_t wrote = ::write(handle_, bytes + done, size_t(total - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            AppLog::error(u"audio write failed: "_s + reason(error));
            // Take back what of this buffer did get in, so the file stays whole frames.
            if (done > 0 && ::ftruncate(handle_, off_t(frames_ * 2)) == 0)
                ::lseek(handle_, 0, SEEK_END);
            return false;
        }
        done += wrote;
    }
    frames_ += frames;
    return true;
}

void RawAudioWriter::close()
{
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

void RawAudioWriter::sync()
{
    if (handle_ >= 0 && ::fdatasync(handle_) != 0)
        AppLog::error(u"audio sync failed: "_s + reason(errno));
}
