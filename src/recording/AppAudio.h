#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Which apps' sound can be recorded on its own, which of them play sound now,
// and the order the app picker shows them in.
//
// An app is its desktop entry (see platform/audio/DesktopApps.h): `path` is
// the entry file's path and is what is stored and compared (the chosen app
// "audioApp", the recent apps "recentAudioApps", the one app recorded);
// `bundleID` holds the entry's desktop id, which only recognises well-known apps.
namespace AppAudio {

struct App {
    QString name;
    QString bundleID;  // the desktop id; empty for an app known only by its path
    QString path;
    bool operator==(const App&) const = default;
};

struct Choice {
    enum class Status { playing, open, notOpen };
    App app;
    Status status = Status::notOpen;
    bool operator==(const Choice&) const = default;
};

struct Choices {
    std::vector<Choice> main;       // the picker's rows, in display order
    std::vector<App> wholeMacOnly;  // running apps whose sound can only be had as the whole computer's
    bool operator==(const Choices&) const = default;
};

// Desktop ids of communication apps, in rank order (several ids for one app:
// its own package's and its Flatpak's).
const QStringList& meetingAppIDs();
const QStringList& browserIDs();
const QStringList& knownIDs();  // meeting apps, then browsers; the position is the known rank
// Apps that play through other processes, so their own streams miss their sound.
// None is known on Linux; the picker still honours the set.
const QSet<QString>& wholeMacOnlyIDs();

std::vector<App> runningApps();
std::vector<App> knownApps(const QStringList& extraPaths);
std::optional<App> app(const QString& path);
// The name an app is shown by: its desktop entry's name, else its file name without the extension.
std::optional<QString> appName(const std::optional<QString>& path);
QSet<QString> appsWithOutput();  // apps playing sound now
// The same without waiting: asked with the query the capture uses; `done` runs on the
// sound server's loop thread with the answer (none playing when the server gave none).
void askAppsWithOutput(std::function<void(QSet<QString>)> done);
QSet<QString> appsWithInput();   // apps taking sound from a microphone now

Choices choices(const std::vector<App>& running, const std::vector<App>& known, const QSet<QString>& playing,
                const QStringList& recent, const std::optional<QString>& selected,
                const QSet<QString>& wholeOnly = wholeMacOnlyIDs());
QStringList recentApps(const QString& path, const QString& bundleID, const QStringList& list);

// The app's streams playing into the sound server now (sink input numbers).
std::vector<quint32> processes(const QString& path);
std::optional<QString> appPath(const QString& executable);

bool comesBefore(const App& a, const App& b, const QHash<QString, int>& knownRank,
                 const QHash<QString, int>& recentRank);

}  // namespace AppAudio
