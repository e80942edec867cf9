#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Which online meetings are going on now: among the apps taking audio input,
// the known meeting apps, and the known browsers with a meeting window title.
// Apps are desktop entries (platform/audio/DesktopApps.h): `app` is the
// entry's path, `bundleID` its desktop id.
namespace MeetingScan {

// One window of the desktop's window list.
struct AppWindow {
    QString title;  // empty when the list gives none
    QRect bounds;   // the frame, in desktop coordinates (top-left origin, y down)
    bool onScreen = false;
    int layer = 0;  // 0 for ordinary app windows
    bool operator==(const AppWindow&) const = default;
};

struct Meeting {
    QString app;                      // the app's desktop entry path
    std::optional<QString> bundleID;  // its desktop id (always there in scan results)
    QString name;                     // MeetingApps::name()
    std::optional<QRect> window;      // the meeting's window, when a suitable one was found

    QString key() const;  // MeetingDetector::key(app, name)
    bool operator==(const Meeting&) const = default;
};

using WindowsByApp = QHash<QString, QList<AppWindow>>;

// At most one meeting per app, in ascending order of the app path. inputApps:
// the paths of the apps taking audio input now (AppAudio::appsWithInput()).
QList<Meeting> scan(const QSet<QString>& inputApps);
// The same over a given window source, read at most once, and only when
// another app than this one takes audio input.
QList<Meeting> scan(const QSet<QString>& inputApps, const std::function<WindowsByApp()>& windows,
                    bool canReadTitles);

// A running process belongs to exactly this app path.
bool isRunning(const QString& appPath);
// Window titles of other apps, and with them browser meetings, can be read.
bool canReadWindowTitles();
// Each app's windows, in window-list order (front to back); empty when there is no list.
WindowsByApp windowsByApp();

}  // namespace MeetingScan
