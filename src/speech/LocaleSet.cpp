/*
 * Counts the users of each language id under a mutex, so an id stays listed until its last user is
 * removed.
 */
#include "speech/LocaleSet.h"

LocaleSet& LocaleSet::shared()
{
    static LocaleSet* set = new LocaleSet;  // outlives every transcriber, also during exit
    return *set;
}

void LocaleSet::insert(const QString& id)
{
    std::lock_guard guard(lock_);
    ++ids_[id];
}

void LocaleSet::remove(const QString& id)
{
    std::lock_guard guard(lock_);
    const auto it = ids_.find(id);
    if (it == ids_.end())
        return;
    // Erasing at the last use keeps ids() to languages with a live count.
    if (*it <= 1)
        ids_.erase(it);
    else
        --*it;
}

QSet<QString> LocaleSet::ids() const
{
    std::lock_guard guard(lock_);
    QSet<QString> out;
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it)
        out.insert(it.key());
    return out;
}
