#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

// A private X server for the tests of one program: Xvfb on a display number it
// picks itself, ended (it alone) when this object goes.
class XServer {
public:
    explicit XServer(QSize size = QSize(640, 480));
    ~XServer();

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool isRunning() const { return !display_.isEmpty(); }
    // Still serving now (isRunning says it started); and if not, how it ended.
    bool running();
    std::string ending() const;
    QByteArray display() const { return display_; }  // ":N"

    // Runs xdotool against this display and waits for it; true when it succeeded.
    bool xdotool(const QStringList& arguments) const;

private:
    QProcess server_;
    QByteArray display_;
};
