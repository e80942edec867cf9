#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which apps hold meetings, which browser window titles show one, and the name
// a meeting is shown under. Apps are told by their desktop ids.
namespace MeetingApps {

// Desktop ids of communication apps, in rank order (an app's own package's id and its Flatpak's).
const QStringList& meetingAppIDs();
// Desktop ids of browsers, in rank order.
const QStringList& browserIDs();

// The lower-case words a meeting title may hold.
const QStringList& titleWords();

bool isMeetingTitle(const QString& title);
// The name a meeting is shown under: from a meeting title when one is given, else
// from the app's desktop id, else the app's own name.
QString name(const std::optional<QString>& bundleID, const QString& appName, const std::optional<QString>& title);
// The text without the leading and trailing characters that are no letter, mark or digit.
QString trimmed(const QString& text);

}  // namespace MeetingApps
