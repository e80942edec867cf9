import QtQuick
import Qt5Compat.GraphicalEffects
import Orlatch.Kit
import Orlatch.Player

// The recording's video on the page: the picture with its subtitle line, three
// round buttons at the top right; a click plays or pauses, a double click goes full screen.
Item {
    id: stage
    required property VideoStageModel model
    property real radius: Theme.radius.large

    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("录屏画面")

    Item {
        id: picture
        anchors.fill: parent
        layer.enabled: stage.radius > 0
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: picture.width; height: picture.height; radius: stage.radius }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.videoShade
        }
        PlayerLayerView {
            objectName: "videoStage.picture"
            anchors.fill: parent
            player: stage.model.player
        }
        SubtitleLine {
            objectName: "videoStage.subtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            maximumWidth: parent.width - 48
            size: 17
            track: stage.model.subtitles
        }
    }

    MouseArea {
        objectName: "videoStage.clicks"
        anchors.fill: parent
        onClicked: stage.model.click()
        onDoubleClicked: stage.model.doubleClick()
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 6
        StageButton {
            objectName: "videoStage.detach"
            symbol: "macwindow"
            tip: qsTr("在独立窗口里播放：可以挪开、调大小、置顶")
            onClicked: stage.model.detach()
        }
        StageButton {
            objectName: "videoStage.fullScreen"
            symbol: "arrow.up.left.and.arrow.down.right"
            tip: qsTr("全屏（也可以双击画面）")
            onClicked: stage.model.fullScreen()
        }
        StageButton {
            objectName: "videoStage.close"
            symbol: "chevron.up"
            tip: qsTr("收起视频（声音照常播放）")
            onClicked: stage.model.close()
        }
    }
}
