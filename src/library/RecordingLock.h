#pragma once

#include "base/FileLock.h"

#include <QString>

#include <optional>

class SessionStore;

// The owner of a recording in progress: the process that records into the
// folder holds the lock on its "recording.lock" until the recording is saved
// ready. A folder still in the state "recording" whose lock is free was left
// by a process that ended; one whose lock is held is alive, however slow.
class RecordingLock {
public:
    static QString path(const SessionStore& store, const QString& id);

    // None when another holder has it. Throws FileError (or SessionStoreError for an invalid id).
    static std::optional<RecordingLock> take(const SessionStore& store, const QString& id);
    static bool isHeld(const SessionStore& store, const QString& id);

    // Done with the recording: the file goes, then the lock.
    void release();

private:
    explicit RecordingLock(FileLock lock) : lock_(std::move(lock)) {}

    FileLock lock_;
};
