/*
 * Plays a composed time line through a PlaybackEngine and mirrors the engine's state in properties
 * for the views. load() has the files composed in the background and hands the result to the
 * engine. The engine's playingChanged comes back through setPlaying(), which runs the ticker, and
 * each tick copies the engine's position to the clock and may ask the jump rule. A generation
 * counter shared by load() and unload() lets a late result be dropped. The private setters emit
 * only when a value really changes.
 */
#include "player/MediaPlayer.h"

#include "base/Settings.h"
#include "core/AppLog.h"
#include "platform/playback/PlaybackEngine.h"

#include <QFileInfo>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString rateKey = u"playbackRate"_s;
const QString skipSilenceKey = u"skipSilence"_s;

// A stored speed counts only when it is one of the offered speeds exactly.
double storedRate()
{
    // The exact comparison works because the offered speeds are all exact in binary. A stored 1.3
    // is not among them and gives 1.
    const double stored = Settings::standard().doubleValue(rateKey, 1);
    const auto& speeds = MediaPlayer::speeds;
    return std::find(speeds.begin(), speeds.end(), stored) != speeds.end() ? stored : 1;
}

}  // namespace

QString MediaPlayer::speedLabel(double speed)
{
    if (speed == 1)
        return u"1×"_s;
    return QString::number(speed, 'g', 6) + u"×"_s;
}

QString MediaPlayer::fileStamp(const std::optional<QString>& path)
{
    if (!path)
        return u"-"_s;
    const QDateTime modified = QFileInfo(*path).lastModified();
    // A missing file has no valid time and gets "#0.000", so its stamp changes once the file
    // appears. A time of 1500 ms gives "#1.500".
    const double seconds = modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000.0 : 0;
    return *path + u"#"_s + QString::number(seconds, 'f', 3);
}

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent), clock_(new PlaybackClock(this)), engine_(new PlaybackEngine(this)), ticker_(new QTimer(this))
{
    // The stored values go straight into the members, not through the setters, so starting up
    // neither emits a change nor writes the settings back.
    rate_ = storedRate();
    skipSilence_ = Settings::standard().boolValue(skipSilenceKey, false);
    ticker_->setInterval(100);
    connect(ticker_, &QTimer::timeout, this, &MediaPlayer::tick);
    // The playing state follows the engine's signal, not the calls to play() or pause(), so a stop
    // the engine makes itself is seen too. Only a start clears the lost sound notice; a pause
    // leaves it standing.
    connect(engine_, &PlaybackEngine::playingChanged, this, [this](bool playing) {
        if (playing)
            setSoundLost(false);
        // This must come before tick(): on a stop, playing_ is then already false, and tick()
        // updates the clock without asking the jump rule.
        setPlaying(playing);
        tick();  // the clock shows where it stopped
    });
    connect(engine_, &PlaybackEngine::soundLost, this, [this](const QString& reason) {
        AppLog::error(u"playback paused at "_s + QString::number(engine_->position(), 'f', 1) + u" s: "_s + reason);
        setSoundLost(true);
    });
    connect(engine_, &PlaybackEngine::trouble, this,
            [](const QString& reason) { AppLog::error(u"playback: "_s + reason); });
    connect(engine_, &PlaybackEngine::frameChanged, this, &MediaPlayer::showFrame);
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setSkipSilence(bool on)
{
    if (on == skipSilence_)
        return;
    skipSilence_ = on;
    Settings::standard().set(skipSilenceKey, on);
    emit skipSilenceChanged();
}

void MediaPlayer::setPlaying(bool playing)
{
    if (playing == playing_)
        return;
    // The ticker runs exactly while playing_ is true, so a paused player does not wake ten times a
    // second.
    playing_ = playing;
    if (playing)
        ticker_->start();
    else
        ticker_->stop();
    emit playingChanged();
}

void MediaPlayer::setAvailable(bool available)
{
    if (available == available_)
        return;
    available_ = available;
    emit availableChanged();
}

void MediaPlayer::setHasVideo(bool hasVideo)
{
    if (hasVideo == hasVideo_)
        return;
    hasVideo_ = hasVideo;
    emit hasVideoChanged();
}

void MediaPlayer::setDuration(double duration)
{
    if (duration == duration_)
        return;
    duration_ = duration;
    emit durationChanged();
}

void MediaPlayer::setProblem(const QString& problem, const QString& soundProblem)
{
    // Both texts share one signal, so they are compared together and both are set before it is
    // emitted.
    if (problem == problem_ && soundProblem == soundProblem_)
        return;
    problem_ = problem;
    soundProblem_ = soundProblem;
    emit problemChanged();
}

void MediaPlayer::setSoundLost(bool lost)
{
    if (lost == soundLost_)
        return;
    soundLost_ = lost;
    emit soundLostChanged();
}

void MediaPlayer::tick()
{
    const double t = std::max(engine_->position(), 0.0);
    clock_->setTime(t);
    if (!playing_)
        return;
    // The pause after a jump is measured in real time, not recording time: at speed 2, the 500 ms
    // cover about one second of the recording. The clock has already been updated above, so it
    // keeps moving meanwhile.
    const auto now = std::chrono::steady_clock::now();
    if (lastJump_ && now - *lastJump_ <= std::chrono::milliseconds(500))
        return;
    if (!jump_)
        return;
    const std::optional<Review::Jump> answer = jump_(t);
    if (!answer)
        return;
    // A stop counts as a jump too, so playing again within half a second is not stopped at once by
    // the same rule.
    lastJump_ = now;
    if (answer->kind == Review::Jump::Kind::stop) {
        // If playingChanged arrives during this call, its handler ticks and writes the engine's
        // position to the clock. That is why the clock is set to t afterwards.
        engine_->pause();
        clock_->setTime(t);  // a stop does not move the clock
        return;
    }
    clock_->setTime(answer->time);
    engine_->seek(answer->time);
}

QCoro::Task<> MediaPlayer::load(QString audio, std::optional<QString> video, double videoOffset)
{
    // A missing audio file is treated as none and gets the stamp "-". When it appears later, the
    // stamps differ and the next load rebuilds.
    const std::optional<QString> audioInput = QFileInfo::exists(audio) ? std::optional(audio) : std::nullopt;
    const QStringList stamps{fileStamp(audioInput), fileStamp(video)};
    if (stamps == loaded_)
        co_return;
    loaded_ = stamps;  // before anything is awaited: the same call meanwhile returns at once
    const int generation = ++loadGeneration_;
    // The position is taken from the clock, so a seek() made before anything was loaded becomes
    // the starting point.
    const double position = clock_->time();
    const bool wasPlaying = playing_;
    // The player can be deleted while the coroutine is suspended. This pointer then turns null,
    // and it has to be tested before any member is read.
    QPointer<MediaPlayer> self(this);
    auto building = composition(audioInput, video, videoOffset);
    const Composed composed = co_await std::move(building);
    // A newer load (or an unload) owns the player now: this older result must not show.
    if (!self || generation != loadGeneration_)
        co_return;
    if (composed.duration > 0) {
        engine_->setComposition(composed.composition, position > 0 ? position : 0);
        setDuration(composed.duration);
        setHasVideo(composed.hasPicture);
        setAvailable(true);
        setProblem({}, composed.soundProblem);
        if (position > 0)
            clock_->setTime(position);
        if (wasPlaying) {
            engine_->play(rate_);
        }
    } else {
        // The stamps stay in loaded_, so the same unplayable files are not probed again until one
        // of them changes or unload() is called.
        setAvailable(false);
        setHasVideo(false);
        engine_->clear();
        setProblem(composed.problem);
    }
}

void MediaPlayer::unload()
{
    // The new generation makes a load still in flight drop its result, and clearing loaded_ below
    // lets the same files be loaded again.
    ++loadGeneration_;
    engine_->pause();
    engine_->clear();
    loaded_.clear();
    setAvailable(false);
    setSoundLost(false);
}

void MediaPlayer::seek(double time)
{
    // The clock is set here because the ticker does not run while paused; the views would
    // otherwise keep the old time.
    clock_->setTime(time);
    engine_->seek(time);
}

void MediaPlayer::play(std::optional<double> from)
{
    if (!available_)
        return;
    if (from) {
        // play(10) starts at 9 and play(0.4) at 0.
        const double x = std::max(*from - 1, 0.0);
        clock_->setTime(x);
        engine_->seek(x);
    }
    engine_->play(rate_);
}

void MediaPlayer::togglePlay()
{
    if (playing_)
        engine_->pause();
    else if (available_)
        engine_->play(rate_);
}

void MediaPlayer::pause() { engine_->pause(); }

void MediaPlayer::setRate(double rate)
{
    const bool changed = rate != rate_;
    rate_ = rate;
    // Any value is stored and used now, but at the next start storedRate() falls back to 1 unless
    // it is one of the offered speeds.
    Settings::standard().set(rateKey, rate);
    engine_->setRate(rate);  // at once while playing, else at the next play
    if (changed)
        emit rateChanged();
}

void MediaPlayer::attachVideoSink(QVideoSink* sink)
{
    if (!sink)
        return;
    for (const auto& known : sinks_)
        if (known == sink)
            return;
    sinks_.emplace_back(sink);
    // The sink gets the current frame at once, since while paused it might otherwise wait for the
    // next frameChanged with nothing to show.
    sink->setVideoFrame(engine_->frame());
}

void MediaPlayer::detachVideoSink(QVideoSink* sink)
{
    std::erase_if(sinks_, [sink](const QPointer<QVideoSink>& known) { return !known || known == sink; });
}

void MediaPlayer::showFrame(const QVideoFrame& frame)
{
    // Sinks deleted elsewhere leave null pointers behind; they are removed first so the loop can
    // use each one without a test.
    std::erase_if(sinks_, [](const QPointer<QVideoSink>& known) { return !known; });
    for (const auto& sink : sinks_)
        sink->setVideoFrame(frame);
}
