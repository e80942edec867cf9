/*
 * Brings up private X, D-Bus and sound services, runs the real app in a home of its own, and
 * watches it through its log, files and windows. Desktop holds the services that AppRun turns into
 * environment variables, while AccessibilityBus hangs a screen reader's bus on the same session
 * bus. Setup failures are kept as text in problem(), which a test checks before using the object.
 * Settings and recordings the app should find at launch have to be written before start(). Nearly
 * all waiting goes through eventually(), because this process must keep answering D-Bus calls
 * while the app runs.
 */
#include "AppHarness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The condition is tried first, so one that already holds costs no wait. It runs again and again,
// and so must be cheap and repeatable.
bool eventually(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Each step needs the ones before it, and the first failure sets problem_ and returns. The
// pointers set up later then stay null, so logind, sound and isTaken() may be used only while
// problem() is empty.
Desktop::Desktop(const DesktopLook& look) : x(look.screen), session(look.sessionServices)
{
    if (!x.isRunning() || !session.isRunning() || !system.isRunning()) {
        problem_ = u"Xvfb or dbus-daemon did not start"_s;
        return;
    }
    logind = std::make_unique<LoginManager>(system);
    if (!logind->isRegistered()) {
        problem_ = u"logind's stand-in could not take its name"_s;
        return;
    }
    if (!SoundDaemon::available()) {
        problem_ = u"needs pulseaudio and pulseaudio-utils"_s;
        return;
    }
    // The exception is turned into problem_ so that the test reports a reason instead of being
    // ended by a throw from a constructor.
    try {
        sound = std::make_unique<SoundDaemon>();
    } catch (const std::runtime_error& e) {
        problem_ = QString::fromUtf8(e.what());
        return;
    }
    keys_ = std::make_unique<HotKeyGrabber>(x.display());
    if (!keys_->isAvailable()) {
        problem_ = u"no X connection for the hot-key probe"_s;
        return;
    }
    // openbox is up once the root window names its check window; trayer once its window shows.
    if (look.windowManager
        && !startHelper(windowManager_, u"openbox"_s, {u"--sm-disable"_s},
                        [this] { return hasOwner("WM_S0"); }))
        return;
    // Comes after the window manager's step, so with both asked for, the tray's window appears on
    // a managed desktop. The selection name ends in the screen number, here 0.
    if (look.tray
        && !startHelper(tray_, u"trayer"_s,
                        {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s, u"--width"_s,
                         u"120"_s, u"--height"_s, u"28"_s, u"--SetDockType"_s, u"true"_s, u"--transparent"_s, u"false"_s},
                        [this] { return hasOwner("_NET_SYSTEM_TRAY_S0"); }))
        return;
}

// Being started is not enough: `up` tells when the helper really serves the display. On false,
// problem_ holds the reason, with the helper's standard error if it started but did not come up.
bool Desktop::startHelper(QProcess& process, const QString& program, const QStringList& arguments,
                          const std::function<bool()>& up)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(x.display()));
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, session.address());
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(10'000)) {
        problem_ = program + u" did not start"_s;
        return false;
    }
    // A helper that exits also ends the wait, so a crash is reported at once and not after 20
    // seconds. That is why the state is checked again below: `came` is true in that case too.
    const bool came = eventually([&] { return process.state() != QProcess::Running || up(); }, 20'000);
    if (!came || process.state() != QProcess::Running) {
        problem_ = program + u" did not come up: "_s + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}
// The body runs before the members are destroyed, so the X server and the session bus are still
// there while the helpers close.
Desktop::~Desktop()
{
    for (QProcess* helper : {&tray_, &windowManager_}) {
        if (helper->state() == QProcess::NotRunning)
            continue;
        helper->terminate();
        if (!helper->waitForFinished(10'000))
            helper->kill();
        // Reaps a helper that had to be killed; for one that has already finished it returns at
        // once.
        helper->waitForFinished(5'000);
    }
}

// Opens a connection of its own for each question, so it leaves nothing behind between polls. A
// failed connection or a missing reply counts as no owner, and the caller's polling simply asks
// again.
bool Desktop::hasOwner(const char* selection) const
{
    xcb_connection_t* c = xcb_connect(x.display().constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        // The 0 creates the atom if nobody has yet; its selection then has no owner and the answer
        // is false.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(selection)), selection), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            free(owner);
        }
        free(atom);
    }
    // Needed after a failed connect too: xcb_connect returns an object even then, and it has to be
    // released.
    xcb_disconnect(c);
    return owned;
}

bool Desktop::press(const QString& keys) const { return x.xdotool({u"key"_s, keys}); }

// Finds out by trying: a grab that succeeds shows that nobody else holds the chord. A grab that
// fails for any reason other than `taken` also gives false.
bool Desktop::isTaken(const HotKeyChord& chord)
{
    try {
        keys_->grab(chord, [] {});  // given back at once
        return false;
    } catch (const HotKeyGrabError& e) {
        return e.kind() == HotKeyGrabError::Kind::taken;
    }
}

AccessibilityBus::AccessibilityBus(Desktop& desktop)
{
    const QString busLauncher = u"/usr/libexec/at-spi-bus-launcher"_s;
    if (!QFile::exists(busLauncher)) {
        problem_ = busLauncher + u" is missing (at-spi2-core)"_s;
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(desktop.x.display()));
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, desktop.session.address());
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime_.path());  // where the bus puts its socket
    env.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);     // the switch is kept by the launcher, not the machine's settings
    launcher_.setProcessEnvironment(env);
    launcher_.setStandardOutputFile(QProcess::nullDevice());
    launcher_.setStandardErrorFile(runtime_.filePath(u"launcher-stderr.txt"_s));
    // Brings the bus up without waiting for a first client to ask for it.
    launcher_.start(busLauncher, {u"--launch-immediately"_s});
    // A name of this bus's own: a later desktop in the same program has a bus of its own.
    QDBusConnection bus = desktop.session.connect(u"accessibility-"_s + desktop.session.address());
    if (!eventually([&] { return bus.interface()->isServiceRegistered(u"org.a11y.Bus"_s).value(); }, 20'000)) {
        problem_ = u"the accessibility bus did not come up"_s;
        return;
    }
    QDBusMessage enable = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                         u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
    // Properties.Set takes its value as a variant. A bare bool would give the call the signature
    // "ssb" instead of "ssv".
    enable << u"org.a11y.Status"_s << u"IsEnabled"_s << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = bus.call(enable);
    if (reply.type() == QDBusMessage::ErrorMessage)
        problem_ = u"the accessibility bus was not switched on: "_s + reply.errorMessage();
}

// Ends the launcher before runtime_ removes the folder with its socket and its error output.
AccessibilityBus::~AccessibilityBus()
{
    if (launcher_.state() == QProcess::NotRunning)
        return;
    launcher_.terminate();
    if (!launcher_.waitForFinished(10'000))
        launcher_.kill();
    launcher_.waitForFinished(5'000);
}

AppRun::AppRun(Desktop& desktop) : desktop_(desktop)
{
    QDir().mkpath(home(u"run"_s));
    // The XDG rules ask for a runtime folder that its owner alone can access, mode 0700.
    QFile::setPermissions(home(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Puts the update address in place even for a test that writes no settings itself.
    writeSettings({});
}

// The program is stopped before its log is read, so the printout is complete, and home_ is removed
// only after this body.
AppRun::~AppRun()
{
    if (app_.state() != QProcess::NotRunning) {
        app_.kill();
        app_.waitForFinished(10'000);
    }
    // What the program said, only when something went wrong: the speech engine is talkative.
    if (::testing::Test::HasFailure())
        std::fprintf(stderr, "--- the app's log:\n%s--- its standard error:\n%s\n", log().constData(),
                     readFile(home(u"app-stderr.txt"_s)).right(20'000).constData());
}

QString AppRun::dataRoot() const { return home(u".local/share/Orlatch"_s); }

QString AppRun::recordingFolder(const QString& id) const { return dataRoot() + u"/Sessions/"_s + id; }

QByteArray AppRun::log() const { return readFile(dataRoot() + u"/Logs/orlatch.log"_s); }

// Reads the whole log on each try, so a line written before the call matches too. To wait for a
// second occurrence, count the matches instead.
bool AppRun::waitForLog(const QByteArray& text, int timeoutMs) const
{
    return eventually([&] { return logHas(text); }, timeoutMs);
}

// Replaces the whole file; settings from an earlier call are not merged in.
void AppRun::writeSettings(const QJsonObject& settings) const
{
    // The update check asks a port on this machine where nothing listens, never the maker's site.
    QJsonObject all = settings;
    // Inserted after the copy, so it wins over an address the caller passed.
    all.insert(u"updateSiteURL"_s, u"http://127.0.0.1:9"_s);
    writeFile(home(u".config/Orlatch/settings.json"_s), QJsonDocument(all).toJson());
}

// Writes the metadata alone, with no audio or transcript. `createdAt` is the same whatever the id
// says.
void AppRun::addRecording(const QString& id) const
{
    QJsonObject meta{{u"createdAt"_s, u"2026-12-17T09:30:00Z"_s}, {u"duration"_s, 300}, {u"id"_s, id},
                     {u"kind"_s, u"online"_s}, {u"locale"_s, u"en-US"_s}, {u"state"_s, u"ready"_s},
                     {u"title"_s, u"Lecture"_s}};
    writeFile(recordingFolder(id) + u"/meta.json"_s, QJsonDocument(meta).toJson());
}

// Text that is not valid JSON gives an empty object, so a state read from it is an empty string
// and the caller's comparison fails.
QJsonObject AppRun::meta(const QString& id) const
{
    return QJsonDocument::fromJson(readFile(recordingFolder(id) + u"/meta.json"_s)).object();
}

// Used by both start() and startAgain(): the same home and buses are what let a later instance
// find the first.
QProcessEnvironment AppRun::environment() const
{
    // The test's own home (TempHome has put HOME and the XDG folders there).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DISPLAY"_s, QString::fromLatin1(desktop_.x.display()));
    env.insert(u"XDG_RUNTIME_DIR"_s, home(u"run"_s));
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, desktop_.session.address());
    env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, desktop_.system.address());
    // Dereferences `sound`, so the desktop must have come up without a problem.
    env.insert(u"PULSE_SERVER"_s, desktop_.sound->server());
    // No session manager and no other display server of the machine's.
    for (const QString& name : {u"SESSION_MANAGER"_s, u"WAYLAND_DISPLAY"_s, u"XAUTHORITY"_s})
        env.remove(name);
    return env;
}

bool AppRun::mainWindowShown()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(desktop_.x.display()));
    // One search can fail on its own: a window that goes away while xdotool reads it is an X error.
    const auto searchOnce = [&] {
        QProcess search;
        search.setProcessEnvironment(env);
        search.setStandardOutputFile(QProcess::nullDevice());
        search.setStandardErrorFile(QProcess::nullDevice());
        // `--all` makes a window meet every condition; the anchored name leaves out windows of the
        // app with longer titles.
        search.start(u"xdotool"_s, {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                                    QString::number(app_.processId()), u"--name"_s, u"^Orlatch$"_s});
        const bool ended = eventually([&] { return search.state() == QProcess::NotRunning; }, 10'000);
        if (!ended) {
            search.kill();
            search.waitForFinished(5'000);
        }
        // xdotool search exits with 0 only if it found a window.
        return ended && search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0;
    };
    return eventually([&] { return app_.state() == QProcess::Running && searchOnce(); }, 30'000);
}

// The log line comes first, then the window. Both late failures add their own message, while a
// program that cannot be started just returns false.
bool AppRun::start(const QStringList& arguments)
{
    app_.setProcessEnvironment(environment());
    app_.setStandardOutputFile(QProcess::nullDevice());
    app_.setStandardErrorFile(home(u"app-stderr.txt"_s));
    app_.start(QString::fromUtf8(ORLATCH_APP_PATH), arguments);
    if (!app_.waitForStarted(10'000))
        return false;
    if (!waitForLog("launched: ")) {
        ADD_FAILURE() << "no launch line in the log";
        return false;
    }
    if (!mainWindowShown()) {
        ADD_FAILURE() << "the main window was not shown";
        return false;
    }
    return true;
}

int AppRun::startAgain(const QStringList& arguments)
{
    QProcess later;
    later.setProcessEnvironment(environment());
    later.setStandardOutputFile(QProcess::nullDevice());
    // Appends, since the first instance writes to this file too and the destructor prints it.
    later.setStandardErrorFile(home(u"app-stderr.txt"_s), QIODevice::Append);
    later.start(QString::fromUtf8(ORLATCH_APP_PATH), arguments);
    // Hands over and ends; it needs nothing of this process meanwhile.
    if (!later.waitForFinished(30'000)) {
        later.kill();
        later.waitForFinished(5'000);
        return -1;
    }
    // A crash gives -1, so its signal number is not taken for an exit code.
    return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
}

void AppRun::signal(int sig) const { ::kill(pid_t(app_.processId()), sig); }

// Being ended by a signal the app does not handle is a CrashExit, and so counts as false.
bool AppRun::endsCleanly(int timeoutMs)
{
    if (!eventually([&] { return app_.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    return app_.exitStatus() == QProcess::NormalExit && app_.exitCode() == 0;
}

// Goes through all matches and keeps the last: "recording 2026-12-17_093000 started" gives
// "2026-12-17_093000". Without a match the result is nullopt, which callers poll on.
std::optional<QString> AppRun::startedRecording() const
{
    static const QRegularExpression started(u"recording (\\S+) started"_s);
    QString last;
    auto it = started.globalMatch(QString::fromUtf8(log()));
    while (it.hasNext())
        last = it.next().captured(1);
    if (last.isEmpty())
        return std::nullopt;
    return last;
}
