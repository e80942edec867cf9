#pragma once

#include <QRect>
#include <QString>

#include <optional>

// What the meeting centre found: a meeting app taking sound input, or a
// browser window showing a meeting.
namespace MeetingScan {

struct Meeting {
    QString app;                     // the app whose sound is recorded
    std::optional<QString> bundleID;
    QString name;                    // the meeting app's display name
    std::optional<QRect> window;

    bool operator==(const Meeting&) const = default;
};

}  // namespace MeetingScan
