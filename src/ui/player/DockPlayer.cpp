/*
 * Relays a MediaPlayer to the dock's controls. Player signals are passed on as this object's own,
 * while clock ticks go through updateTime, which signals only when the formatted text differs.
 * Commands go straight to the player, and its signals bring the result back. The mark and video
 * buttons depend on what the page installs through the setters.
 */
#include "ui/player/DockPlayer.h"

#include "library/TranscriptTime.h"
#include "services/HotKeyCombo.h"
#include "services/RecordingPrefs.h"
#include "ui/player/SpeedChoices.h"

#include <QTimer>

#include <algorithm>

DockPlayer::DockPlayer(MediaPlayer& player, QObject* parent)
    : QObject(parent)
    , player_(player)
    , markKey_(HotKeyCombo::stored(RecordingPrefs::Keys::markHotKey, HotKeyCombo::defaultMark).displayText())
{
    connect(&player_, &MediaPlayer::availableChanged, this, &DockPlayer::availableChanged);
    // The problem property notifies through availableChanged too, so a changed problem text has to
    // raise the same signal.
    connect(&player_, &MediaPlayer::problemChanged, this, &DockPlayer::availableChanged);
    connect(&player_, &MediaPlayer::playingChanged, this, &DockPlayer::playingChanged);
    connect(&player_, &MediaPlayer::rateChanged, this, &DockPlayer::rateChanged);
    connect(&player_, &MediaPlayer::skipSilenceChanged, this, &DockPlayer::skipSilenceChanged);
    connect(&player_, &MediaPlayer::durationChanged, this, &DockPlayer::durationTipChanged);
    connect(player_.clock(), &PlaybackClock::timeChanged, this, &DockPlayer::updateTime);
    // Fills the readout at once, without waiting for the clock's first tick.
    updateTime();
}

void DockPlayer::updateTime()
{
    // The clock ticks ten times a second; the readout changes once a second.
    const QString text = Transcript::clock(player_.clock()->time());
    if (text == timeText_)
        return;
    timeText_ = text;
    emit timeTextChanged();
}

QString DockPlayer::durationTip() const { return tr("总长 %1").arg(Transcript::clock(player_.duration())); }

QString DockPlayer::markTip() const { return tr("标记正在播的地方（%1 也行）").arg(markKey_); }

void DockPlayer::setMarkKey(const QString& text)
{
    if (text == markKey_)
        return;
    markKey_ = text;
    emit markChanged();
}

QVariantList DockPlayer::speeds() const { return SpeedChoices::entries(player_.rate()); }

void DockPlayer::setOnMark(std::function<void()> action)
{
    // Swapping one action for another leaves hasMark as it was, so only gaining or losing the
    // action is signalled.
    const bool had = hasMark();
    onMark_ = std::move(action);
    if (had != hasMark())
        emit markChanged();
}

void DockPlayer::setVideo(std::optional<VideoState> video)
{
    if (video == video_)
        return;
    video_ = video;
    emit videoChanged();
}

// Held at the start: from 6 s, 6 - 15 gives -9 and the seek goes to 0.
void DockPlayer::back() { player_.seek(std::max(player_.clock()->time() - jump, 0.0)); }

// Held at the end: from 50 s in a 60 s recording the seek goes to 60, not 65.
void DockPlayer::forward() { player_.seek(std::min(player_.clock()->time() + jump, player_.duration())); }

void DockPlayer::mark()
{
    if (!onMark_)
        return;
    onMark_();
    setJustMarked(true);
    // Each press waits on its own: the first wait to end clears the flag.
    QTimer::singleShot(markFlagMs, Qt::PreciseTimer, this, [this] { setJustMarked(false); });
}

void DockPlayer::toggleVideo()
{
    // Needs both a video state and an action. The state itself changes only when setVideo is
    // called.
    if (video_ && onVideo_)
        onVideo_();
}

void DockPlayer::setJustMarked(bool on)
{
    if (on == justMarked_)
        return;
    justMarked_ = on;
    emit justMarkedChanged();
}
