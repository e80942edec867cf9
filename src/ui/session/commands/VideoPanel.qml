import QtQuick
import Orlatch.Kit
import Orlatch.Player
import Orlatch.Session

// The recording's video in a small panel at the page's bottom right, above the bottom bar.
Item {
    id: videoLayer
    required property var video

    visible: video.panelShown
    Item {
        objectName: "session.videoPanel"
        width: 300
        height: 190
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 18
        anchors.bottomMargin: 82
        SoftShadow { radius: 12; blur: 16; offset: 8; strength: 0.28 }
        VideoStage {
            anchors.fill: parent
            model: videoLayer.video.stage
            radius: 12
        }
    }
}
