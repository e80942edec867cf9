/*
 * Turns the player's commands into work for a sound thread and a picture thread that share one
 * clock. Commands are queued to the sound object and handed to the picture renderer directly;
 * results come back to the engine's thread as signals or queued calls. Two counters tell fresh
 * results from stale ones: one for the sound and the clock, one for the picture. A command raises
 * its counter before it passes the number on, so whatever was under way for an older number can be
 * recognised and dropped.
 */
#include "platform/playback/PlaybackEngine.h"

#include "platform/playback/AudioRenderer.h"
#include "platform/playback/MasterClock.h"
#include "platform/playback/VideoRenderer.h"

#include <QPointer>
#include <QThread>

#include <algorithm>

PlaybackEngine::PlaybackEngine(QObject* parent) : QObject(parent), clock_(std::make_shared<MasterClock>())
{
    qRegisterMetaType<QVideoFrame>();
    soundThread_ = new QThread;
    soundThread_->setObjectName(QStringLiteral("orlatch.playback.sound"));
    sound_ = new AudioRenderer(clock_);
    sound_->moveToThread(soundThread_);
    // The sound object has no parent, as moveToThread requires, so its deletion hangs on the end
    // of its thread.
    QObject::connect(soundThread_, &QThread::finished, sound_, &QObject::deleteLater);
    soundThread_->start();

    connect(sound_, &AudioRenderer::firstSound, this, [this](int generation) {
        if (generation == generation_)
            emit soundStarted();
    });
    // The signal crosses threads, so a pause or seek may have been given before it arrives; the
    // generation tells. The clock is not touched here, only the playing state.
    connect(sound_, &AudioRenderer::ended, this, [this](int generation) {
        if (generation != generation_ || !playing_)
            return;
        playing_ = false;
        picture_->setPlaying(false);
        emit playingChanged(false);
    });
    connect(sound_, &AudioRenderer::lost, this, [this](int generation, double time, const QString& reason) {
        // A command given since decides instead.
        if (generation != generation_ || !playing_)
            return;
        // The new generation makes the clock refuse whatever the dead start may still report, so
        // it stays at the time where the sound was lost.
        ++generation_;
        clock_->hold(time, generation_);
        playing_ = false;
        picture_->setPlaying(false);
        emit playingChanged(false);
        emit soundLost(reason);
    });
    connect(sound_, &AudioRenderer::trouble, this, &PlaybackEngine::trouble);

    QPointer<PlaybackEngine> self(this);
    // The renderer calls this on its own thread, so the frame is copied into a queued call and
    // onFrame runs on the engine's thread.
    picture_ = std::make_unique<VideoRenderer>(clock_, [self](const QVideoFrame& frame, int generation, bool settled) {
        QMetaObject::invokeMethod(
            self, [self, frame, generation, settled] {
                if (self)
                    self->onFrame(frame, generation, settled);
            },
            Qt::QueuedConnection);
    });
    VideoRenderer* picture = picture_.get();
    clock_->onChange([picture] { picture->wake(); });
}

PlaybackEngine::~PlaybackEngine()
{
    // Nothing here waits for the sound thread: it stops and ends by itself, and its thread goes
    // once it has. Whatever it still does to the clock no longer wakes the picture.
    clock_->onChange({});
    // The clock's listener holds a bare pointer to the renderer, so it had to be removed before
    // this. Destroying the renderer joins the picture thread.
    picture_.reset();
    // The queued task runs after the engine is gone, so it captures these two pointers and never
    // the engine itself.
    AudioRenderer* sound = sound_;
    QThread* thread = soundThread_;
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QMetaObject::invokeMethod(
        sound,
        [sound, thread] {
            sound->stop();
            thread->quit();
        },
        Qt::QueuedConnection);
}

void PlaybackEngine::onSoundThread(std::function<void()> task)
{
    QMetaObject::invokeMethod(sound_, std::move(task), Qt::QueuedConnection);
}

void PlaybackEngine::setComposition(const Composition& composition, double time)
{
    const bool wasPlaying = playing_;
    composition_ = composition;
    ++generation_;
    playing_ = false;
    picture_->setPlaying(false);
    const double at = std::clamp(time, 0.0, std::max(composition.duration, 0.0));
    // The limit goes in before the hold: the hold wakes the picture thread, and a clock still
    // capped at a shorter old duration would show it too early a time.
    clock_->setLimit(composition.duration);
    clock_->hold(at, generation_);
    lastSeek_ = at;
    AudioRenderer* sound = sound_;
    const auto track = composition.sound;
    const double duration = composition.duration;
    QMetaObject::invokeMethod(sound, [sound, track, duration] { sound->setComposition(track, duration); },
                              Qt::QueuedConnection);
    // If the last picture command was 7, this one is 8 and frames tagged 7 are dropped. A
    // following seek is 9; frames tagged 8 still show but no longer settle it.
    pictureFirst_ = ++pictureGeneration_;
    picture_->setComposition(composition.picture, composition.pictureRotation, at, pictureGeneration_);
    if (wasPlaying)
        emit playingChanged(false);
}

void PlaybackEngine::clear() { setComposition(Composition{}, 0); }

double PlaybackEngine::position() const { return clock_->now(); }

// The position, speed and generation are read now and travel by value, so a later command cannot
// alter a start already queued. Callers raise the generation and set the clock first.
void PlaybackEngine::startSound(bool fromClock)
{
    AudioRenderer* sound = sound_;
    const double from = clock_->now();
    const double rate = rate_;
    const int generation = generation_;
    QMetaObject::invokeMethod(
        sound, [sound, from, rate, generation, fromClock] { sound->start(from, rate, generation, fromClock); },
        Qt::QueuedConnection);
}

void PlaybackEngine::play(double rate)
{
    if (playing_) {
        setRate(rate);
        return;
    }
    // The speed is kept even when nothing starts, be it an empty composition or one already at its
    // end.
    rate_ = rate;
    if (composition_.duration <= 0)
        return;
    if (clock_->now() >= composition_.duration)
        return;  // at the end it stays there, as a finished item does
    ++generation_;
    clock_->hold(clock_->now(), generation_);  // what an earlier start still reports is dropped
    startSound();
    playing_ = true;
    picture_->setPlaying(true);
    emit playingChanged(true);
}

// Also when nothing plays, this opens a generation and stops the sound, so a start still queued
// cannot set the clock running afterwards.
void PlaybackEngine::pause()
{
    ++generation_;
    clock_->hold(clock_->now(), generation_);
    AudioRenderer* sound = sound_;
    QMetaObject::invokeMethod(sound, [sound] { sound->stop(); }, Qt::QueuedConnection);
    if (playing_) {
        picture_->setPlaying(false);
        playing_ = false;
        emit playingChanged(false);
    }
}

void PlaybackEngine::seek(double time)
{
    ++generation_;
    const double at = std::clamp(time, 0.0, std::max(composition_.duration, 0.0));
    clock_->hold(at, generation_);
    lastSeek_ = at;
    picture_->seek(at, ++pictureGeneration_);
    // Playing stays true across a seek, so no playingChanged is sent; the clock stands at the new
    // time until the restarted sound runs it.
    if (playing_)
        startSound();
}

void PlaybackEngine::setRate(double rate)
{
    if (rate == rate_)
        return;
    rate_ = rate;
    if (!playing_)
        return;
    // The clock goes on at the old speed until the new one is heard, and the new one starts there.
    ++generation_;
    // The clock must know the new generation before the sound starts, or it would refuse that
    // start's run.
    clock_->carry(generation_);
    startSound(true);
}

void PlaybackEngine::onFrame(const QVideoFrame& frame, int generation, bool settled)
{
    // Pictures of an earlier composition never show; those of an earlier seek are still of this time line.
    if (generation < pictureFirst_)
        return;
    frame_ = frame;
    emit frameChanged(frame_);
    // When seeks follow each other quickly, only the picture of the newest one reports back, so
    // lastSeek_ is the time it belongs to.
    if (settled && generation == pictureGeneration_)
        emit seekSettled(lastSeek_);
}
