/*
 * Finds out which desktop apps are running, playing or recording, and orders them for the app
 * picker. Processes and sound streams are traced through the desktop entry catalog to an entry's
 * path, which is the identity used to compare and deduplicate apps. runningApps(), knownApps() and
 * appsWithOutput() return lists and sets in the form choices() takes; choices() itself asks
 * neither the sound server nor the process list. When the sound server fails, the queries answer
 * with an empty result instead of an error.
 */
#include "recording/AppAudio.h"

#include "core/L10n.h"
#include "meetings/MeetingApps.h"
#include "platform/audio/DesktopApps.h"
#include "platform/audio/SoundServer.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace AppAudio {

namespace {

QString interfaceLocale() { return L10n::isEnglish() ? u"en"_s : u"zh_CN"_s; }

App appOf(const DesktopApps::Entry& entry)
{
    QString name = DesktopApps::nameFor(entry, interfaceLocale());
    if (name.isEmpty())
        name = QFileInfo(entry.path).completeBaseName();
    return {name, entry.id, entry.path};
}

QHash<QString, int> ranks(const QStringList& list)
{
    QHash<QString, int> out;
    for (int i = 0; i < list.size(); ++i) {
        // The first place of a repeated entry counts: [a, b, a] gives a rank 0 and b rank 1.
        if (!out.contains(list[i]))
            out.insert(list[i], i);
    }
    return out;
}

void sortApps(std::vector<App>& apps, const QHash<QString, int>& knownRank, const QHash<QString, int>& recentRank)
{
    // The sort is stable, so apps that comesBefore() puts in neither order keep the order they
    // came in.
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const App& a, const App& b) { return comesBefore(a, b, knownRank, recentRank); });
}

QSet<QString> appsRunning(const std::vector<SoundStream>& streams)
{
    QSet<QString> out;
    const auto catalog = DesktopApps::Catalog::current();
    for (const SoundStream& stream : streams) {
        // A corked stream is open but paused, so its app does not count as using sound. An app
        // with one corked and one running stream still counts.
        if (stream.corked)
            continue;
        if (const auto path = catalog->appPathOfProcess(stream.pid))
            out.insert(*path);
    }
    return out;
}

}  // namespace

// The lists are the meeting scan's: one table for the picker's ranks and the scan.
const QStringList& meetingAppIDs()
{
    return MeetingApps::meetingAppIDs();
}

const QStringList& browserIDs()
{
    return MeetingApps::browserIDs();
}

const QStringList& knownIDs()
{
    // Built once, at the first call. Joining the lists in this order ranks every meeting app ahead
    // of the browsers that are not also in the first list.
    static const QStringList ids = meetingAppIDs() + browserIDs();
    return ids;
}

const QSet<QString>& wholeMacOnlyIDs()
{
    static const QSet<QString> ids;
    return ids;
}

std::optional<QString> appPath(const QString& executable)
{
    return DesktopApps::Catalog::current()->appPath(executable);
}

std::vector<App> runningApps()
{
    const auto catalog = DesktopApps::Catalog::current();
    // This program's own entry, to be left out below. When none is found, the comparison with it
    // is false for every path and excludes nothing.
    const auto own = catalog->appPathOfProcess(getpid());
    std::vector<App> out;
    QSet<QString> seen;
    for (const qint64 pid : DesktopApps::processes()) {
        const auto path = catalog->appPathOfProcess(pid);
        if (!path || seen.contains(*path))
            continue;
        // Marked before the checks below, so the other processes of a hidden app are passed over
        // without looking its entry up again.
        seen.insert(*path);
        const DesktopApps::Entry* entry = catalog->byPath(*path);
        if (!entry || !entry->shown || *path == own || entry->id == u"orlatch"_s)
            continue;
        out.push_back(appOf(*entry));
    }
    return out;
}

std::optional<App> app(const QString& path)
{
    // The entry is read from the file itself, not looked up in the catalog, so a path outside the
    // catalog works too. An entry without an id counts as no app.
    const auto entry = DesktopApps::read(path);
    if (!entry || entry->id.isEmpty())
        return std::nullopt;
    return appOf(*entry);
}

std::optional<QString> appName(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    if (const auto found = app(*path); found && !found->name.isEmpty())
        return found->name;
    // An app whose entry can no longer be read still gets a name, from its path alone.
    return QFileInfo(*path).completeBaseName();
}

std::vector<App> knownApps(const QStringList& extraPaths)
{
    // Meeting apps come first in rank order, then the extra paths that are still files. The same
    // path can appear twice here; choices() drops the repeats.
    const auto catalog = DesktopApps::Catalog::current();
    QStringList paths;
    for (const QString& id : meetingAppIDs()) {
        if (const DesktopApps::Entry* entry = catalog->byId(id))
            paths << entry->path;
    }
    for (const QString& path : extraPaths) {
        if (QFileInfo(path).isFile())
            paths << path;
    }
    std::vector<App> out;
    for (const QString& path : paths) {
        if (auto found = app(path))
            out.push_back(std::move(*found));
    }
    return out;
}

QSet<QString> appsWithOutput()
{
    try {
        return appsRunning(SoundServer::shared().sinkInputs());
    } catch (const SoundServerError&) {
        // A failed query looks the same to the caller as no app playing.
        return {};
    }
}

void askAppsWithOutput(std::function<void(QSet<QString>)> done)
{
    SoundServer& server = SoundServer::shared();
    // This function can return before either lambda runs, so both hold `done` by value.
    server.post([&server, done = std::move(done)] {
        server.askStreams([done](std::optional<SoundServer::Streams> now) {
            done(now ? appsRunning(now->sinkInputs) : QSet<QString>{});
        });
    });
}

QSet<QString> appsWithInput()
{
    try {
        SoundServer& server = SoundServer::shared();
        // Recording the computer's own sound is not using a microphone.
        QSet<quint32> monitors;
        // Monitor sources carry what the computer plays. If source 3 is a monitor, a stream
        // recording from device 3 is dropped below, while one on device 1 stays.
        for (const SoundDevice& source : server.sources()) {
            if (source.isMonitor)
                monitors.insert(source.index);
        }
        std::vector<SoundStream> streams = server.sourceOutputs();
        std::erase_if(streams, [&](const SoundStream& s) { return monitors.contains(s.device); });
        return appsRunning(streams);
    } catch (const SoundServerError&) {
        return {};
    }
}

// The numbers returned are stream indexes, not process ids, and one app can have several. Corked
// streams are included here, unlike in appsRunning().
std::vector<quint32> processes(const QString& path)
{
    std::vector<quint32> out;
    try {
        const auto catalog = DesktopApps::Catalog::current();
        for (const SoundStream& stream : SoundServer::shared().sinkInputs()) {
            if (catalog->appPathOfProcess(stream.pid) == path)
                out.push_back(stream.index);
        }
    } catch (const SoundServerError&) {
    }
    return out;
}

bool comesBefore(const App& a, const App& b, const QHash<QString, int>& knownRank,
                 const QHash<QString, int>& recentRank)
{
    // Two ranked entries compare by rank, a ranked one goes before an unranked one, and with
    // neither ranked there is no answer and the next criterion decides. With ranks x = 0 and y =
    // 4, x comes first, and y still precedes anything unranked.
    const auto rankedOrder = [](const QHash<QString, int>& rank, const QString& x,
                                const QString& y) -> std::optional<bool> {
        const auto rx = rank.constFind(x);
        const auto ry = rank.constFind(y);
        if (ry != rank.constEnd())
            return rx != rank.constEnd() && *rx < *ry;
        if (rx != rank.constEnd())
            return true;
        return std::nullopt;
    };
    // The known rank goes by desktop id and is asked first, so a well-known app precedes a
    // recently used one that is not well known. The recent rank goes by path, and names decide
    // only when both leave it open.
    if (const auto known = rankedOrder(knownRank, a.bundleID, b.bundleID))
        return *known;
    if (const auto recent = rankedOrder(recentRank, a.path, b.path))
        return *recent;
    // The order a file manager sorts names in.
    static thread_local QCollator collator = [] {
        QCollator c(L10n::locale());
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a.name, b.name) < 0;
}

// Builds the rows in three groups, each sorted by itself: playing, open, then not open. A path
// gets at most one row, and the first group that takes it wins.
Choices choices(const std::vector<App>& running, const std::vector<App>& known, const QSet<QString>& playing,
                const QStringList& recent, const std::optional<QString>& selected, const QSet<QString>& wholeOnly)
{
    const QHash<QString, int> knownRank = ranks(knownIDs());
    const QHash<QString, int> recentRank = ranks(recent);

    std::vector<App> runningUnique;
    QSet<QString> seenRunning;
    for (const App& a : running) {
        if (seenRunning.contains(a.path))
            continue;
        seenRunning.insert(a.path);
        runningUnique.push_back(a);
    }

    Choices result;
    std::vector<App> others;
    // Apps whose sound can't be had alone go to their own list and take no part in the grouping
    // below.
    for (const App& a : runningUnique)
        (wholeOnly.contains(a.bundleID) ? result.wholeMacOnly : others).push_back(a);

    std::vector<App> playingApps;
    std::vector<App> openApps;
    for (const App& a : others) {
        if (playing.contains(a.path))
            playingApps.push_back(a);
        else if (knownRank.contains(a.bundleID) || recentRank.contains(a.path) || a.path == selected)
            openApps.push_back(a);
    }
    sortApps(playingApps, knownRank, recentRank);
    sortApps(openApps, knownRank, recentRank);

    QSet<QString> mainPaths;
    for (const App& a : playingApps) {
        result.main.push_back({a, Choice::Status::playing});
        mainPaths.insert(a.path);
    }
    for (const App& a : openApps) {
        result.main.push_back({a, Choice::Status::open});
        mainPaths.insert(a.path);
    }

    std::vector<App> notOpenApps;
    for (const App& a : known) {
        // Apps found running were dealt with above, so none of them is offered a second time as
        // not open.
        if (wholeOnly.contains(a.bundleID) || seenRunning.contains(a.path))
            continue;
        if (mainPaths.contains(a.path))
            continue;
        mainPaths.insert(a.path);
        notOpenApps.push_back(a);
    }
    sortApps(notOpenApps, knownRank, recentRank);
    for (const App& a : notOpenApps)
        result.main.push_back({a, Choice::Status::notOpen});

    // The chosen app is shown even when it has gone from the disk.
    if (selected && !mainPaths.contains(*selected))
        result.main.push_back({{QFileInfo(*selected).completeBaseName(), QString(), *selected}, Choice::Status::notOpen});
    return result;
}

QStringList recentApps(const QString& path, const QString& bundleID, const QStringList& list)
{
    if (knownIDs().contains(bundleID))
        return list;  // well-known apps are offered anyway
    // The path moves to the front and the list is cut to five: adding f to [a, b, c, d, e] gives
    // [f, a, b, c, d], and adding c gives [c, a, b, d, e].
    QStringList out{path};
    for (const QString& entry : list) {
        if (entry != path)
            out << entry;
    }
    return out.mid(0, 5);
}

}  // namespace AppAudio
