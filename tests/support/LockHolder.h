#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Another process that holds the flock on `path` (making the file) until
// release() or the end of this object: a live owner the test can end. The
// child does only what is safe after fork in a threaded process.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        const QByteArray file = QFile::encodeName(path);
        int ready[2];
        int hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // None of the test's own locks may live on in this copy of its files.
            for (int fd = 3; fd < 4096; ++fd)
                if (fd != ready[1] && fd != hold[0])
                    ::close(fd);
            const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0600);
            const char took = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &took, 1);
            char c;
            while (::read(hold[0], &c, 1) > 0) {
            }  // until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char took = 'n';
        if (pid_ < 0 || ::read(ready[0], &took, 1) != 1)
            took = 'n';
        ::close(ready[0]);
        held_ = took == 'y';
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return held_; }

    // Ends the holder; its lock goes with it.
    void release()
    {
        if (hold_ >= 0)
            ::close(hold_);
        hold_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        held_ = false;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool held_ = false;
};
