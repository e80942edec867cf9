#pragma once

#include "platform/screen/VideoPicture.h"

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The screen recorder's frames for the live slide collector: once a second by a clock of its
// own, the latest look the capture took, with the present moment on the recording's audio time
// line. Apart from the writer's queue: an encoder that is behind on a busy machine held the
// collector's frames back with its own work (3.97 s apart beside three hogs a core). Nothing is
// handed while paused or before the first look; a tick that finds none hands the first to come.
class FrameHandOff {
public:
    using Picture = std::shared_ptr<const VideoPicture>;
    using Receiver = std::function<void(QImage, double)>;

    // `audioStart`: host-clock seconds at which the recording's sound starts.
    explicit FrameHandOff(double audioStart);
    ~FrameHandOff();  // ends the clock
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    // The clock starts, handing its frames to `receiver` on a thread of its own. Once.
    void start(Receiver receiver);
    // Any thread, also before the start. The latest look replaces the one before; it is never
    // waited for.
    void look(Picture picture);
    void pause();
    // `adding`: the seconds the recording cut out of its sound over the pause.
    void resume(double adding);
    // No frame is handed after this returns, but one already being handed may still end.
    void end();
    // The clock's thread is gone, and with it every frame it was handing. Any thread but the clock's
    // (a second stop may join while the first does).
    void join();

private:
    void run();

    Receiver receiver_;
    const double audioStart_;
    std::mutex lock_;
    std::condition_variable wake_;
    Picture latest_;
    bool paused_ = false;
    double shift_ = 0;   // seconds cut out of the sound so far
    bool ended_ = false;
    std::mutex joining_;
    std::thread clock_;
};
