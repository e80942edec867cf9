#pragma once

#include "library/Slide.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The slides a recording kept, each with its time and text, for a failure's message: a slide
// missed on a busy machine is seen by the ones around it.
inline std::string slidesSaid(const std::vector<Slide>& slides)
{
    QString out;
    for (const Slide& s : slides)
        out += QStringLiteral("\n  at %1 s: %2")
                   .arg(s.time, 0, 'f', 2)
                   .arg(QString(s.text).replace(QStringLiteral("\n"), QStringLiteral(" / ")));
    return out.isEmpty() ? std::string("none") : out.toStdString();
}

class TestWindow;
class WindowManager;

// Xvfb of a given size and depth (with Composite), and openbox on it when asked;
// both ended, they alone, with this object.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QString& screen = QStringLiteral("640x480x24"), bool withManager = true);
    ~VirtualDisplay();
    bool isRunning() const { return !display_.isEmpty(); }
    const QByteArray& display() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
    std::unique_ptr<WindowManager> manager_;
};

// A window of the test's own whose whole area shows one colour, changed at will.
class PaintedWindow {
public:
    // Mapped, and back once the window manager has framed and shown it: until then the manager may
    // yet unmap, reparent and move it, and a recording would show that.
    PaintedWindow(const QByteArray& display, const QString& title, const QRect& geometry, qint64 pid = 4242);
    ~PaintedWindow();
    // The window manager framed it in time.
    bool isFramed() const { return framed_; }
    quint32 id() const;
    void paint(const QColor& colour);
    // The window shows `picture` (Format_RGB32, drawn from the top left), as a slide viewer would.
    void show(const QImage& picture);
    // Its client area in root coordinates.
    std::optional<QRect> clientRect() const;

private:
    QByteArray display_;
    std::unique_ptr<TestWindow> window_;
    bool framed_ = false;
};

// ffprobe's view of a file: {"streams":[…],"format":{…}}.
QJsonObject probeVideo(const QString& file);
// The picture shown at `seconds` of a video file, decoded by ffmpeg.
QImage frameAt(const QString& file, double seconds);
// The times of a video's pictures in the order they are stored (decoding order).
std::vector<double> frameTimes(const QString& file);
// The most pictures from one key frame up to the next (decoding order); 0 for none.
int longestKeyFrameRun(const QString& file);
// Times that grow, never closer than 9/10 of a frame at `rate` a second.
::testing::AssertionResult picturesInOrder(const std::vector<double>& times, double rate = 15);
// Each channel within `tolerance` of the expected colour.
bool near(const QColor& got, const QColor& expected, int tolerance = 48);
