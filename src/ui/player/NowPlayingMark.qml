import QtQuick
import Orlatch.Kit
import Orlatch.Player

// The soft highlight behind the paragraph that is playing; set as the paragraph's
// background, it reaches 8 points beyond it left and right and 4 above and below.
Rectangle {
    id: mark
    required property MediaPlayer player
    required property real start
    required property real end
    readonly property bool lit: playingNow.lit

    anchors.fill: parent
    anchors.leftMargin: -Theme.space.s
    anchors.rightMargin: -Theme.space.s
    anchors.topMargin: -Theme.space.xs
    anchors.bottomMargin: -Theme.space.xs
    radius: Theme.radius.small
    color: lit ? Theme.brandSoft : "transparent"

    NowPlayingState {
        id: playingNow
        player: mark.player
        start: mark.start
        end: mark.end
    }
}
