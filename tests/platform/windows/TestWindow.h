#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

// A top-level window made through a plain X connection of its own, with the
// properties a window manager and the window list read.
class TestWindow {
public:
    struct Options {
        QString title;
        QString appClass = QStringLiteral("TestApp");
        qint64 pid = 0;  // 0: no _NET_WM_PID
        QRect geometry{100, 100, 400, 300};
        bool dock = false;
        bool above = false;
    };

    TestWindow(const QByteArray& display, const Options& options);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool isValid() const;
    quint32 id() const;
    void map();
    // The window manager has taken the window on: listed, framed and shown. Until then it may
    // still be unmapped, reparented and moved.
    bool isFramed() const;
    // Maps the window and waits until the manager has framed it; maps it again when the manager,
    // while starting, let the request go by.
    bool mapFramed(int milliseconds = 30'000);
    void setTitle(const QString& title);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// openbox on a display, ended (it alone) with this object.
class WindowManager {
public:
    explicit WindowManager(const QByteArray& display);
    ~WindowManager();
    bool isRunning() const { return process_.state() == QProcess::Running; }
    // Waits until the manager takes on new windows: a window mapped while it is still
    // starting may stay unmanaged, so probes are mapped until one shows in its list.
    // The probes stay (tiny, without a process id) so that no later window reuses their ids.
    bool waitUntilManaging(int milliseconds = 20'000);

private:
    QByteArray display_;
    QProcess process_;
    std::vector<std::unique_ptr<TestWindow>> probes_;
};
