#pragma once

#include <QString>

#include <optional>

// An exclusive flock on a file, held while the object lives. The kernel lets
// go when the holder's process ends, however it ends, so a held lock means a
// live holder, and one left free by a crash needs no cleaning up.
class FileLock {
public:
    // Takes the lock of `path`, making the file when missing; none when another
    // holder has it. Throws FileError when the file cannot be opened.
    static std::optional<FileLock> tryTake(const QString& path);
    // Whether a live holder has the lock; another lock of this process counts
    // too. A missing file is free.
    static bool isHeld(const QString& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const QString& path() const { return path_; }
    // Removes the file while still holding it, so nobody takes a lock on it
    // that the next holder would not see. Failures are ignored.
    void removeFile();

private:
    FileLock(QString path, int fd) : path_(std::move(path)), fd_(fd) {}

    QString path_;
    int fd_ = -1;
};
