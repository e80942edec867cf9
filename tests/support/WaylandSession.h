#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// GNOME's own desktop without a screen, for one test: a private runtime folder
// and session bus, PipeWire and WirePlumber on them, mutter headless with one
// virtual monitor and no X11, and the XDG desktop portal with GNOME's backend
// (the bus starts it on the first call). Up in about a second. Everything it
// started, and what the bus started for it, is ended by pid when it goes.
class WaylandSession {
public:
    // `desktop` false: the bus, PipeWire and WirePlumber only, for a portal the test plays itself.
    explicit WaylandSession(QSize monitor = QSize(1280, 720), bool desktop = true);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // The whole stack came up; `failure()` says what did not.
    bool isRunning() const { return running_; }
    const QString& failure() const { return failure_; }
    QSize monitor() const { return monitor_; }

    // What a client of this desktop sees: its runtime folder, bus, Wayland display.
    QProcessEnvironment environment() const { return env_; }
    // This process becomes such a client (its session variables, DISPLAY unset) until the session goes.
    void enter();

    // The PipeWire node of that name, once it is there.
    std::optional<quint32> nodeNamed(const QString& name) const;

    // A program run on this desktop; ended with the session.
    QProcess* run(const QString& program, const QStringList& arguments);

    // Answers the desktop's "Screen Share" dialog as a person would (over AT-SPI): the first
    // monitor, or the window whose title holds `window`. The process ends 0 once it clicked Share.
    QProcess* approveShare(const QString& window = {});
    // The same dialog dismissed with Cancel.
    QProcess* cancelShare();

private:
    QProcess* start(const QString& program, const QStringList& arguments);
    bool waitFor(const std::function<bool()>& ready, int milliseconds);
    bool waitForSessionManager();
    bool hasName(const QString& name) const;
    void endBusClients();

    QSize monitor_;
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> processes_;  // in start order: the bus first
    std::map<QByteArray, std::optional<QByteArray>> saved_;
    bool running_ = false;
    QString failure_;
};
