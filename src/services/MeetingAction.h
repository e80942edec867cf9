#pragma once

#include <QString>

#include <array>
#include <optional>

// What the app does when it sees a meeting start: ask, record at once, or nothing.
enum class MeetingAction { ask, record, off };

namespace MeetingActions {

inline constexpr std::array<MeetingAction, 3> allCases = {MeetingAction::ask, MeetingAction::record,
                                                          MeetingAction::off};

inline QString rawValue(MeetingAction action)
{
    switch (action) {
    case MeetingAction::ask: return QStringLiteral("ask");
    case MeetingAction::record: return QStringLiteral("record");
    case MeetingAction::off: return QStringLiteral("off");
    }
    return {};
}

inline std::optional<MeetingAction> fromRawValue(const QString& raw)
{
    for (const MeetingAction action : allCases)
        if (rawValue(action) == raw)
            return action;
    return std::nullopt;
}

}  // namespace MeetingActions
