#pragma once

#include "platform/playback/Composition.h"

#include <QVideoFrame>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class MasterClock;
class VideoTrackReader;

// The picture half of playback, on a thread of its own: after a seek it shows
// the frame that is on screen at that time (the last one that starts at or
// before it), then each next frame when the master clock reaches it, dropping
// frames it is too late for. Outside the picture track it shows no picture.
// A seek while paused decodes nothing past its picture; the frames after it
// are made when playing starts.
class VideoRenderer {
public:
    // Called on the renderer's thread with each picture to show (an invalid
    // frame for none); `settled` marks the picture of a seek.
    using Deliver = std::function<void(const QVideoFrame& frame, int generation, bool settled)>;

    VideoRenderer(std::shared_ptr<MasterClock> clock, Deliver deliver);
    ~VideoRenderer();  // stops the thread
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // The track to show (opened on the renderer's thread), then the picture at `time`.
    void setComposition(const std::optional<CompositionTrack>& picture, int rotation, double time, int generation);
    void seek(double time, int generation);
    void wake();  // the clock started, stopped or jumped
    // Whether playback goes on: a seek then needs the frames after its picture too.
    void setPlaying(bool playing);

private:
    struct Command {
        bool newTrack = false;
        std::optional<CompositionTrack> track;
        int rotation = 0;
        std::optional<double> seek;
        int generation = 0;
    };
    void run();
    bool takeCommand(Command& into);  // with the lock held
    void open(const Command& command);
    void seekTo(double time, bool settled = true);
    void follow(std::unique_lock<std::mutex>& lock);
    void show(const QVideoFrame& frame, bool settled);
    bool interrupted();
    bool playing();

    std::shared_ptr<MasterClock> clock_;
    Deliver deliver_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Command command_;
    bool hasCommand_ = false;
    bool woken_ = false;
    bool quit_ = false;
    bool playing_ = false;

    // Renderer thread only.
    std::optional<CompositionTrack> track_;
    int rotation_ = 0;
    int generation_ = 0;
    std::unique_ptr<VideoTrackReader> reader_;
    struct Pending;
    std::unique_ptr<Pending> pending_;  // the next frame to show
    bool waitingForStart_ = false;      // before the track's place on the time line
    bool showingNothing_ = false;
    bool trackDone_ = false;
    bool spent_ = false;                // the reader stopped at the picture shown: it seeks again to go on
    double shownTime_ = -1;             // the track time of the picture shown, or -1

    std::thread thread_;
};
