/*
 * Routes clicks on the video to the player or to callbacks its owner sets, and feeds the subtitles
 * from the same player's clock. Callbacks left unset are skipped.
 */
#include "ui/player/VideoStage.h"

#include <QGuiApplication>
#include <QStyleHints>

VideoStage::VideoStage(MediaPlayer& player, QObject* parent)
    : QObject(parent), player_(player), subtitles_(new SubtitleTrack(*player.clock(), this))
{
    singleClick_.setSingleShot(true);
    connect(&singleClick_, &QTimer::timeout, this, [this] { player_.togglePlay(); });
}

// Starting a running timer restarts it, so quick repeated clicks toggle once.
void VideoStage::click() { singleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }

void VideoStage::doubleClick()
{
    // Drops the toggle still waiting from the first click.
    singleClick_.stop();
    fullScreen();
}

void VideoStage::detach()
{
    if (onDetach)
        onDetach();
}

void VideoStage::fullScreen()
{
    if (onFullScreen)
        onFullScreen();
}

void VideoStage::close()
{
    if (onClose)
        onClose();
}
