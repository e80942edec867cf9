#pragma once

#include "player/MediaPlayer.h"
#include "player/PlaybackClock.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The player's own types, as the views name them.
struct MediaPlayerForeign {
    Q_GADGET
    QML_FOREIGN(MediaPlayer)
    QML_NAMED_ELEMENT(MediaPlayer)
    QML_UNCREATABLE("the page owns its player")
};

struct PlaybackClockForeign {
    Q_GADGET
    QML_FOREIGN(PlaybackClock)
    QML_NAMED_ELEMENT(PlaybackClock)
    QML_UNCREATABLE("a player's clock")
};
