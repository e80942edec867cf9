/*
 * Builds the speed menu's entries in the order of MediaPlayer::speeds.
 */
#include "ui/player/SpeedChoices.h"

#include "player/MediaPlayer.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace SpeedChoices {

QVariantList entries(double rate)
{
    QVariantList list;
    for (const double speed : MediaPlayer::speeds)
        list.append(QVariantMap{{u"value"_s, speed}, {u"label"_s, MediaPlayer::speedLabel(speed)},
                                {u"checked"_s, speed == rate}});
    return list;
}

}  // namespace SpeedChoices
