#include "platform/playback/VideoRenderer.h"

#include "platform/media/MediaError.h"
#include "platform/playback/MasterClock.h"
#include "platform/playback/VideoTrackReader.h"

#include <algorithm>
#include <chrono>

namespace {

// A frame counts as starting at the asked time when it is this close to it (time stamps are rounded).
constexpr double sameTime = 1e-4;
// The longest the thread sleeps before it looks at the clock again.
constexpr auto longestNap = std::chrono::milliseconds(50);
// Further behind the clock than this, the picture seeks rather than decode its way there.
constexpr double catchUpLimit = 2.0;

}  // namespace

struct VideoRenderer::Pending {
    VideoTrackReader::Decoded decoded;
};

VideoRenderer::VideoRenderer(std::shared_ptr<MasterClock> clock, Deliver deliver)
    : clock_(std::move(clock)), deliver_(std::move(deliver))
{
    thread_ = std::thread([this] { run(); });
}

VideoRenderer::~VideoRenderer()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void VideoRenderer::setComposition(const std::optional<CompositionTrack>& picture, int rotation, double time,
                                   int generation)
{
    {
        std::lock_guard lock(mutex_);
        command_ = Command{true, picture, rotation, time, generation};
        hasCommand_ = true;
    }
    changed_.notify_all();
}

void VideoRenderer::seek(double time, int generation)
{
    {
        std::lock_guard lock(mutex_);
        command_.seek = time;
        command_.generation = generation;
        hasCommand_ = true;
    }
    changed_.notify_all();
}

void VideoRenderer::setPlaying(bool playing)
{
    {
        std::lock_guard lock(mutex_);
        playing_ = playing;
        woken_ = true;
    }
    changed_.notify_all();
}

bool VideoRenderer::playing()
{
    std::lock_guard lock(mutex_);
    return playing_;
}

void VideoRenderer::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

bool VideoRenderer::takeCommand(Command& into)
{
    if (!hasCommand_)
        return false;
    into = std::move(command_);
    command_ = Command{};
    hasCommand_ = false;
    return true;
}

bool VideoRenderer::interrupted()
{
    std::lock_guard lock(mutex_);
    return quit_ || hasCommand_;
}

void VideoRenderer::show(const QVideoFrame& frame, bool settled)
{
    showingNothing_ = !frame.isValid();
    if (showingNothing_)
        shownTime_ = -1;
    deliver_(frame, generation_, settled);
}

void VideoRenderer::open(const Command& command)
{
    track_ = command.track;
    rotation_ = command.rotation;
    reader_.reset();
    pending_.reset();
    spent_ = false;
    shownTime_ = -1;
    if (!track_)
        return;
    try {
        reader_ = std::make_unique<VideoTrackReader>(track_->file);
    } catch (const MediaError&) {
        track_.reset();  // the composition was made from this file; gone since: no picture
    }
}

void VideoRenderer::seekTo(double time, bool settled)
{
    pending_.reset();
    waitingForStart_ = false;
    trackDone_ = false;
    spent_ = false;
    if (!track_ || !reader_ || time >= track_->end()) {
        trackDone_ = true;
        show({}, settled);
        return;
    }
    if (time < track_->at) {
        waitingForStart_ = true;
        show({}, settled);
        return;
    }
    const double source = track_->sourceTime(time);
    VideoTrackReader::Landing landed;
    try {
        reader_->seek(source);
        // Paused, nothing past the picture is decoded: on a busy machine the frames a decoder works
        // on ahead (one a thread) took a tenth to a third of the seek.
        landed = reader_->land(
            source + sameTime, [&] { return !settled || playing(); }, [&] { return interrupted(); });
    } catch (const MediaError&) {
        landed = {};
    }
    if (landed.stopped)
        return;  // a newer seek came in: this picture is no longer wanted
    spent_ = landed.spent;
    if (!landed.frame) {
        trackDone_ = true;
        show({}, settled);
        return;
    }
    if (landed.after && landed.after->time < track_->to)
        pending_ = std::make_unique<Pending>(Pending{std::move(*landed.after)});
    else if (!spent_)
        trackDone_ = true;
    // Going on after a paused seek: the picture is already on screen.
    if (settled || landed.frame->time != shownTime_) {
        shownTime_ = landed.frame->time;
        show(reader_->picture(*landed.frame, rotation_), settled);
    }
}

void VideoRenderer::follow(std::unique_lock<std::mutex>& lock)
{
    using namespace std::chrono;
    if (hasCommand_)
        return;  // the clock may already show a seek the command brings
    const double now = clock_->now();
    const bool running = clock_->running();
    const double rate = std::max(clock_->rate(), 0.01);
    auto nap = [&](double seconds) {
        const auto limit = running ? std::min(duration_cast<microseconds>(duration<double>(seconds / rate)),
                                              duration_cast<microseconds>(longestNap))
                                   : duration_cast<microseconds>(hours(1));
        changed_.wait_for(lock, limit, [&] { return quit_ || hasCommand_ || woken_; });
        woken_ = false;
    };
    if (!track_ || !reader_) {
        nap(1);
        return;
    }
    if (waitingForStart_) {
        if (now >= track_->at) {
            lock.unlock();
            seekTo(now, false);
            lock.lock();
        } else {
            nap(track_->at - now);
        }
        return;
    }
    if (spent_) {
        if (!running && !playing_) {
            nap(1);
            return;
        }
        lock.unlock();
        seekTo(now, false);  // the frames after the picture, from its key frame again
        lock.lock();
        return;
    }
    if (!pending_) {
        if (trackDone_ && now >= track_->end() && !showingNothing_) {
            lock.unlock();
            show({}, false);
            lock.lock();
        }
        nap(1);
        return;
    }
    const double due = track_->at + (pending_->decoded.time - track_->from);
    if (now < due) {
        nap(due - now);
        return;
    }
    lock.unlock();
    if (now - due > catchUpLimit) {
        // Far behind (the clock jumped, or the decoder cannot keep up): start again at the clock.
        seekTo(now, false);
        lock.lock();
        return;
    }
    // Late by more than a frame: skip to the newest frame that is due without drawing the others.
    std::optional<VideoTrackReader::Decoded> next;
    try {
        for (;;) {
            next = reader_->next();
            if (!next || next->time >= track_->to)
                break;
            const double nextDue = track_->at + (next->time - track_->from);
            if (nextDue > clock_->now())
                break;
            pending_->decoded = std::move(*next);
            next.reset();
            if (interrupted())
                break;  // a seek came in: it decides what shows
        }
    } catch (const MediaError&) {
        next.reset();
    }
    shownTime_ = pending_->decoded.time;
    show(reader_->picture(pending_->decoded, rotation_), false);
    if (next && next->time < track_->to)
        pending_->decoded = std::move(*next);
    else
        pending_.reset(), trackDone_ = true;
    lock.lock();
}

void VideoRenderer::run()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        Command command;
        if (takeCommand(command)) {
            lock.unlock();
            if (command.newTrack)
                open(command);
            generation_ = command.generation;
            if (command.seek)
                seekTo(*command.seek);
            lock.lock();
            continue;
        }
        follow(lock);
    }
}
