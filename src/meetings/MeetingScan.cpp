/*
 * Finds the meetings going on by joining three sources: the apps taking audio input, their desktop
 * entries and the window list. A scan drops this app, reads the windows once, then decides per
 * app: a known meeting app counts by its audio input alone, a browser only with a matching window
 * title. The window source and the title permission are parameters, and the short overload fills
 * in the real ones.
 */
#include "meetings/MeetingScan.h"

#include "core/L10n.h"
#include "meetings/MeetingApps.h"
#include "meetings/MeetingDetector.h"
#include "platform/audio/DesktopApps.h"
#include "platform/windows/WindowList.h"

#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace MeetingScan {

namespace {

// This app's own entry: the one its process maps to, or the one of its own id.
bool isOwnApp(const DesktopApps::Catalog& catalog, const QString& path)
{
    if (catalog.appPathOfProcess(getpid()) == path)
        return true;
    const DesktopApps::Entry* entry = catalog.byPath(path);
    return entry && entry->id == u"orlatch"_s;
}

// The largest visible ordinary window of a meeting app; the first of equal ones.
std::optional<QRect> meetingWindow(const QList<AppWindow>& windows)
{
    std::optional<QRect> best;
    qint64 bestArea = 0;
    for (const AppWindow& w : windows) {
        // Both limits are exclusive: a 200 x 600 window is passed over, 201 x 151 is the smallest
        // that counts.
        if (!w.onScreen || w.layer != 0 || w.bounds.width() <= 200 || w.bounds.height() <= 150)
            continue;
        // Widened before multiplying, so that the product cannot overflow an int.
        const qint64 area = qint64(w.bounds.width()) * w.bounds.height();
        if (!best || area > bestArea) {
            best = w.bounds;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

QString Meeting::key() const
{
    return MeetingDetector::key(app, name);
}

QList<Meeting> scan(const QSet<QString>& inputApps)
{
    return scan(inputApps, &windowsByApp, canReadWindowTitles());
}

QList<Meeting> scan(const QSet<QString>& inputApps, const std::function<WindowsByApp()>& windows, bool canReadTitles)
{
    const auto catalog = DesktopApps::Catalog::current();
    QStringList paths;
    for (const QString& p : inputApps) {
        // This app takes audio input itself while it records a microphone and must not be found as
        // a meeting.
        if (!isOwnApp(*catalog, p))
            paths.append(p);
    }
    if (paths.isEmpty())
        return {};  // the usual case outside meetings: the window list is not read
    // A QSet has no fixed order; sorting gives the ascending order the header promises.
    std::sort(paths.begin(), paths.end());
    const WindowsByApp byApp = windows();
    const QString locale = L10n::isEnglish() ? u"en"_s : u"zh_CN"_s;

    QList<Meeting> out;
    for (const QString& p : std::as_const(paths)) {
        const std::optional<DesktopApps::Entry> entry = DesktopApps::read(p);
        if (!entry || entry->id.isEmpty())
            continue;
        const QString id = entry->id;
        QString appName = DesktopApps::nameFor(*entry, locale);
        // An entry without a name gets its file name: "/a/org.x.Talk.desktop" becomes
        // "org.x.Talk".
        if (appName.isEmpty())
            appName = QFileInfo(p).completeBaseName();
        const QList<AppWindow> appWindows = byApp.value(p);
        if (MeetingApps::meetingAppIDs().contains(id)) {
            out.append({p, id, MeetingApps::name(id, appName, std::nullopt), meetingWindow(appWindows)});
        } else if (MeetingApps::browserIDs().contains(id) && canReadTitles) {
            // The first match in list order wins. A hidden window still proves the meeting, but
            // its frame is then left out of the result.
            const auto it = std::find_if(appWindows.begin(), appWindows.end(),
                                         [](const AppWindow& w) { return MeetingApps::isMeetingTitle(w.title); });
            if (it != appWindows.end()) {
                out.append({p, id, MeetingApps::name(id, appName, it->title),
                            it->onScreen ? std::optional(it->bounds) : std::nullopt});
            }
        }
    }
    return out;
}

bool isRunning(const QString& appPath)
{
    const auto catalog = DesktopApps::Catalog::current();
    for (const qint64 pid : DesktopApps::processes()) {
        if (catalog->appPathOfProcess(pid) == appPath)
            return true;
    }
    return false;
}

bool canReadWindowTitles()
{
    return WindowList().canReadWindowTitles();
}

WindowsByApp windowsByApp()
{
    const auto list = WindowList().windows();
    if (!list)
        return {};
    const auto catalog = DesktopApps::Catalog::current();
    QHash<qint64, std::optional<QString>> appOfPid;  // each owner looked up once
    WindowsByApp out;
    for (const WindowInfo& w : *list) {
        if (w.pid <= 0 || w.layer == WindowList::layerDesktop)
            continue;  // no owner to tell, or a desktop element
        auto it = appOfPid.find(w.pid);
        // An owner that belongs to no app is stored as well, as an empty optional, so its other
        // windows do not repeat the lookup.
        if (it == appOfPid.end())
            it = appOfPid.insert(w.pid, catalog->appPathOfProcess(w.pid));
        if (!*it)
            continue;
        out[**it].append({w.title, w.frame, w.onScreen, w.layer});
    }
    return out;
}

}  // namespace MeetingScan
