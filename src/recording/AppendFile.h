#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A file that grows by whole records only, synced to the disk in the background:
// a crash or a power cut leaves it ending after a whole record, at most about a
// second short of what was appended.
class AppendFile {
public:
    // Opens the file for appending, creating it when missing; a file that is
    // already there is continued, less a torn last record. Throws FileError.
    AppendFile(const QString& url, int recordSize);
    ~AppendFile();

    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Whole records only. False when the write failed (logged as "<what> write failed: ");
    // the file then still ends after the last whole append.
    bool append(const char* bytes, qint64 size, const QString& what);
    qint64 size() const { return size_; }

    // Syncs what was appended now, on the caller's thread; a failure is logged.
    void sync();
    void close();  // never fails towards the caller

    static constexpr auto syncEvery = std::chrono::seconds(1);

private:
    void syncLoop();

    QString url_;
    int handle_ = -1;
    qint64 size_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool dirty_ = false;   // appended since the last sync
    bool closing_ = false;
    std::thread syncer_;   // fdatasync blocks on the disk: never on the thread that appends
};
