#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

// A private X server for the tests of one program: Xvfb on a display number it
// picks itself, ended (it alone) when this object goes.
class XServer {
public:
    explicit XServer(QSize size = QSize(640, 480));
    ~XServer();

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool isRunning() const { return !display_.isEmpty(); }
    QByteArray display() const { return display_; }  // ":N"

    // Runs xdotool against this display and waits for it; true when it succeeded.
    bool xdotool(const QStringList& arguments) const;

private:
    QProcess server_;
    QByteArray display_;
};
