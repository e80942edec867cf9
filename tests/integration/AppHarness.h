#pragma once

#include "NotificationServer.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/hotkeys/XServer.h"
#include "platform/power/LoginManager.h"
#include "support/TempHome.h"

#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// Waits for a condition the app brings about, serving this process's events
// meanwhile (logind's stand-in answers the app from here); no fixed waits.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 30'000);

// What a desktop has beyond the bare one.
struct DesktopLook {
    QSize screen{640, 480};
    QString sessionServices;  // D-Bus service files the session bus starts on demand
    bool windowManager = false;  // openbox
    bool tray = false;           // trayer's system-tray area, top right
};

// A desktop of the tests' own, shared by the tests of one executable: an X
// server on a free display, a session bus, a bus standing in for the system bus
// with logind's manager on it, and a PulseAudio daemon with a microphone and a
// computer output. Each is ended, it alone, when this goes.
class Desktop {
public:
    explicit Desktop(const DesktopLook& look = {});
    ~Desktop();

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Empty when everything runs; else what is missing.
    const QString& problem() const { return problem_; }

    // xdotool against this display, e.g. "ctrl+alt+super+r".
    bool press(const QString& keys) const;
    // True when some other client holds the combination on this display.
    bool isTaken(const HotKeyChord& chord);

    XServer x;
    PrivateBus session;
    PrivateBus system;
    std::unique_ptr<LoginManager> logind;
    std::unique_ptr<SoundDaemon> sound;

private:
    bool startHelper(QProcess& process, const QString& program, const QStringList& arguments,
                     const std::function<bool()>& up);
    // Whether some client holds this selection of the X server (a window manager's WM_S0, a tray's).
    bool hasOwner(const char* selection) const;

    std::unique_ptr<HotKeyGrabber> keys_;
    QProcess windowManager_;
    QProcess tray_;
    QString problem_;
};

// The desktop's accessibility bus, switched on as the desktop's setting does for
// a screen reader; its launcher is ended, it alone, when this goes.
class AccessibilityBus {
public:
    explicit AccessibilityBus(Desktop& desktop);
    ~AccessibilityBus();
    const QString& problem() const { return problem_; }

private:
    QTemporaryDir runtime_;
    QProcess launcher_;
    QString problem_;
};

// One run of the real `orlatch` program on the desktop, in a home of its own
// (its data root, settings and runtime folder), watched through its log file
// and the files it writes.
class AppRun {
public:
    explicit AppRun(Desktop& desktop);
    ~AppRun();  // a program still running is killed, by its pid

    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    QString home(const QString& relative = {}) const { return home_.path(relative); }
    QString dataRoot() const;
    QString recordingFolder(const QString& id) const;
    QByteArray log() const;
    bool logHas(const QByteArray& text) const { return log().contains(text); }
    bool waitForLog(const QByteArray& text, int timeoutMs = 30'000) const;

    // The app's settings file: these and the tests' own update site.
    void writeSettings(const QJsonObject& settings) const;
    // A ready recording of five minutes in the library.
    void addRecording(const QString& id) const;
    QJsonObject meta(const QString& id) const;

    // Starts the first instance and waits until it is up: its launch line is
    // logged and its main window is shown.
    bool start(const QStringList& arguments = {});
    // A later start with these arguments; its exit code once it ended, -1 when it did not end normally.
    int startAgain(const QStringList& arguments);
    QProcess& process() { return app_; }
    void signal(int sig) const;
    // Waits for the program to end; true when it ended by itself with status 0.
    bool endsCleanly(int timeoutMs = 60'000);

    // The id of the last recording the log says was started.
    std::optional<QString> startedRecording() const;

private:
    QProcessEnvironment environment() const;
    bool mainWindowShown();

    Desktop& desktop_;
    TempHome home_;
    QProcess app_;
};
