#include "library/RecordingLock.h"

#include "library/SessionStore.h"

using namespace Qt::StringLiterals;

QString RecordingLock::path(const SessionStore& store, const QString& id)
{
    return store.file(u"recording.lock"_s, id);
}

std::optional<RecordingLock> RecordingLock::take(const SessionStore& store, const QString& id)
{
    if (auto lock = FileLock::tryTake(path(store, id)))
        return RecordingLock(std::move(*lock));
    return std::nullopt;
}

bool RecordingLock::isHeld(const SessionStore& store, const QString& id)
{
    return FileLock::isHeld(path(store, id));
}

void RecordingLock::release()
{
    lock_.removeFile();
    FileLock gone = std::move(lock_);
}
