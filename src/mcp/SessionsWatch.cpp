#include "mcp/SessionsWatch.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t folderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t recordingEvents = folderEvents | IN_MODIFY | IN_CLOSE_WRITE | IN_EXCL_UNLINK;

}  // namespace

SessionsWatch::SessionsWatch(QString sessions, const QString& fileName)
    : sessions_(std::move(sessions)), fileName_(QFile::encodeName(fileName))
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

SessionsWatch::~SessionsWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void SessionsWatch::drain()
{
    if (fd_ < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                changed_ = true;  // cannot tell
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                changed_ = true;
                continue;
            }
            if (e->wd == sessionsWd_) {
                changed_ = true;
                if (e->mask & IN_IGNORED)
                    sessionsWd_ = -1;
                continue;
            }
            if (e->mask & IN_IGNORED) {  // the folder went, or was moved away
                byName_.remove(byWd_.take(e->wd));
                changed_ = true;
                continue;
            }
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                changed_ = true;
                continue;
            }
            if (e->len && std::strcmp(e->name, fileName_.constData()) == 0)
                changed_ = true;
        }
    }
}

bool SessionsWatch::quiet()
{
    drain();
    return fd_ >= 0 && sessionsWd_ >= 0 && !changed_;
}

void SessionsWatch::begin()
{
    drain();
    changed_ = false;
    if (fd_ < 0)
        return;
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(sessions_).constData(), folderEvents);
    if (wd < 0) {
        sessionsWd_ = -1;
        return;
    }
    sessionsWd_ = wd;
}

void SessionsWatch::track(const QByteArray& entry)
{
    if (fd_ < 0 || sessionsWd_ < 0 || byName_.contains(entry))
        return;
    const QByteArray path = QFile::encodeName(sessions_) + '/' + entry;
    const int wd = ::inotify_add_watch(fd_, path.constData(), recordingEvents);
    if (wd < 0) {
        if (errno != ENOTDIR && errno != ENOENT)
            changed_ = true;  // out of watches: no promise can be kept
        return;
    }
    // One folder under two names (a link): both names lead to the same watch.
    if (const auto other = byWd_.constFind(wd); other != byWd_.cend())
        byName_.remove(*other);
    byWd_.insert(wd, entry);
    byName_.insert(entry, wd);
}
