#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// What the update checker remembers between runs, under "updateState":
// when it last heard a valid answer, and the version the user chose to skip.
struct UpdateState {
    std::optional<QDateTime> lastCheck;
    std::optional<QString> dismissed;

    bool operator==(const UpdateState&) const = default;

    static constexpr double checkInterval = 86'400;  // seconds

    // Due when never checked, a day after the last check, or when the clock went back before it.
    bool isDue(const QDateTime& now) const;

    // lastCheck is written as seconds since 2001-01-01 00:00:00 UTC; absent fields are left out.
    QJsonValue toJson() const;
    // Anything that does not decode gives the initial state.
    static UpdateState fromJson(const QJsonValue& value);

    static UpdateState load();
    void store() const;
};
