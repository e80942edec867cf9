#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>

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

private:
    QProcess process_;
};
