#include "library/SegmentAppender.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SegmentAppender::SegmentAppender(const QString& url)
{
    // O_APPEND keeps lines already there (a resumed or restored recording) and
    // puts every write at the end, whatever else touched the file.
    handle_ = ::open(QFile::encodeName(url).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (handle_ < 0)
        return;
    // A crash mid-write leaves a torn last line; end it, or the next line would be glued to it and lost too.
    torn_ = !endLastLine();
}

SegmentAppender::~SegmentAppender() { close(); }

bool SegmentAppender::endLastLine()
{
    const off_t size = ::lseek(handle_, 0, SEEK_END);
    if (size < 0)
        return false;
    char last = '\n';
    if (size > 0 && ::pread(handle_, &last, 1, size - 1) != 1)
        return false;
    return last == '\n' || writeAll("\n", 1);
}

bool SegmentAppender::writeAll(const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(handle_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

bool SegmentAppender::append(const TranscriptSegment& segment)
{
    std::lock_guard guard(lock_);
    if (closed_)
        return true;  // dropped on purpose: the recording is over
    if (handle_ < 0)
        return false;
    if (torn_) {
        if (!endLastLine())
            return false;
        torn_ = false;
    }
    const QByteArray line = segment.jsonLine();
    const off_t before = ::lseek(handle_, 0, SEEK_END);
    if (before < 0)
        return false;
    if (writeAll(line.constData(), line.size()))
        return true;
    // A full disk or an I/O error may have let half the line in; the next line
    // would be glued to it and both lost. Cut it off, or failing that, end it
    // before the next append. This line is lost; the next append tries again.
    if (::ftruncate(handle_, before) != 0)
        torn_ = true;
    return false;
}

void SegmentAppender::close()
{
    std::lock_guard guard(lock_);
    if (handle_ >= 0 && !closed_)
        ::close(handle_);
    closed_ = true;
}
