#pragma once

#include <QObject>

class QQuickWindow;

// Each Qt Quick window asks for its next frame only once the last one is drawn. Qt's threaded
// render loop makes the main thread wait, at each new frame, until the render thread has drawn
// and swapped the last: with a software renderer on a busy machine that is 30–70 ms a frame,
// and a page made a little each frame asks for one every step, so the main thread stood still
// for most of the time the page took to open. A window's update request that comes while its
// last frame is still being drawn is held and made again once that frame is on screen (what a
// Wayland compositor's frame callbacks do); the main thread meanwhile goes on with its work.
// Installed once for the application, before its first window.
class FramePacing : public QObject {
    Q_OBJECT

public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    class Window;
    Window* paced(QQuickWindow* window);
};
