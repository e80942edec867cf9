/*
 * Decides from successive scans which single meeting, if any, to act on now. A step first
 * refreshes the times kept per key, then drops interrupted sightings and long-absent handled keys,
 * and only then picks a due one, so the choice rests on times already brought up to date.
 */
#include "meetings/MeetingDetector.h"

#include <algorithm>

QString MeetingDetector::key(const QString& app, const QString& name)
{
    return app + u'\n' + name;
}

QString MeetingDetector::app(const QString& key)
{
    const qsizetype at = key.indexOf(u'\n');
    return at < 0 ? key : key.left(at);
}

std::optional<QString> MeetingDetector::step(const QSet<QString>& seen, const std::optional<QSet<QString>>& apps,
                                             bool busy, double now)
{
    QSet<QString> inputApps;
    if (apps) {
        inputApps = *apps;
    } else {
        for (const QString& k : seen)
            inputApps.insert(app(k));
    }
    for (const QString& k : seen) {
        if (!since_.contains(k))
            since_.insert(k, now);
        lastSeen_.insert(k, now);
    }
    // A handled meeting stays known while its app takes audio input, even when
    // its key is not seen (the user switched the browser tab).
    if (!inputApps.isEmpty()) {
        for (const QString& k : std::as_const(handled_)) {
            if (inputApps.contains(app(k)))
                lastSeen_.insert(k, now);
        }
    }
    // One missed scan erases the start time: a key seen at 100, missed at 102 and seen again at
    // 103 is due at 106 at the earliest.
    for (auto it = since_.begin(); it != since_.end();) {
        it = seen.contains(it.key()) ? std::next(it) : since_.erase(it);
    }
    for (auto it = handled_.begin(); it != handled_.end();) {
        const auto last = lastSeen_.constFind(*it);
        it = (last == lastSeen_.constEnd() || now - *last >= forgetAfter) ? handled_.erase(it) : std::next(it);
    }
    if (busy) {
        // What is in sight during a recording counts as handled, so it is not offered as soon as
        // the recorder is idle.
        handled_.unite(seen);
        return std::nullopt;
    }
    std::optional<QString> first;
    for (const QString& k : seen) {
        if (handled_.contains(k) || now - since_.value(k) < dueAfter)
            continue;
        // QSet has no fixed order, so the smallest key wins; other due keys stay unhandled for
        // later steps.
        if (!first || k < *first)
            first = k;
    }
    if (first)
        handled_.insert(*first);
    return first;
}
