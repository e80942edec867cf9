#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Turns the meetings seen in successive scans into at most one decision to act
// per appearance of a meeting: a meeting must be seen without a gap for 3 s, is
// acted on once, and comes back only after 60 s out of sight. A plain value,
// stepped with wall-clock seconds.
class MeetingDetector {
public:
    static constexpr double dueAfter = 3;     // seconds in sight before a meeting is acted on
    static constexpr double forgetAfter = 60; // seconds out of sight before a handled meeting is forgotten

    // A meeting key: the app's path, a line feed, the meeting's name.
    static QString key(const QString& app, const QString& name);
    static QString app(const QString& key);  // everything before the first line feed

    // seen: the keys of this scan; apps: the paths of the apps taking audio input now
    // (none: the apps of the seen keys); busy: the recorder is not idle.
    std::optional<QString> step(const QSet<QString>& seen, const std::optional<QSet<QString>>& apps, bool busy,
                                double now);

    const QHash<QString, double>& since() const { return since_; }
    const QHash<QString, double>& lastSeen() const { return lastSeen_; }
    const QSet<QString>& handled() const { return handled_; }

private:
    QHash<QString, double> since_;
    QHash<QString, double> lastSeen_;
    QSet<QString> handled_;
};
