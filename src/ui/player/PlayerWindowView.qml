import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Player

// The player window: the video with its subtitles, and the controls bar, which
// hides while it plays. Space plays or pauses, ← and → step 5 s, F and a double
// click switch full screen, Esc leaves it; a drag on the picture moves the window.
Window {
    id: window
    required property PlayerWindowViewModel view
    width: 960
    height: 540
    color: Theme.videoShade

    onVisibleChanged: if (visible) { content.forceActiveFocus(); window.view.showControls() }

    Item {
        id: content
        objectName: "playerWindow.content"
        anchors.fill: parent
        focus: true
        Accessible.role: Accessible.Pane
        Accessible.name: window.title
        Keys.onPressed: (event) => { event.accepted = window.view.key(event.key) }

        PlayerLayerView {
            objectName: "playerWindow.picture"
            anchors.fill: parent
            player: window.view.player
        }

        MouseArea {
            objectName: "playerWindow.pointer"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            cursorShape: window.view.cursorHidden ? Qt.BlankCursor : Qt.ArrowCursor
            onPositionChanged: window.view.pointerMoved()
            onPressed: content.forceActiveFocus()
            onDoubleClicked: window.view.doubleClick()
        }
        DragHandler {
            target: null
            onActiveChanged: if (active) window.startSystemMove()
        }

        SubtitleLine {
            id: subtitle
            objectName: "playerWindow.subtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: window.view.controlsShown ? 64 : window.view.subtitleBottom(window.height)
            Behavior on anchors.bottomMargin { enabled: !Theme.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
            maximumWidth: parent.width - 64
            size: window.view.subtitleSize(window.height)
            track: window.view.state.subtitles
        }

        Rectangle {
            id: bar
            objectName: "playerWindow.controls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 12
            height: controls.implicitHeight + 12
            radius: 10
            color: Theme.alpha(Theme.videoShade, 0.6)
            opacity: window.view.controlsShown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: window.view.controlsShown ? 150 : 400; easing.type: Easing.OutQuad } }

            RowLayout {
                id: controls
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 12
                BarButton {
                    objectName: "playerWindow.play"
                    symbol: window.view.player.playing ? "pause.fill" : "play.fill"
                    symbolSize: 14
                    tip: window.view.player.playing ? qsTr("暂停（空格）") : qsTr("播放（空格）")
                    onClicked: { window.view.player.togglePlay(); content.forceActiveFocus() }
                }
                TimeSlider {
                    Layout.fillWidth: true
                    view: window.view
                }
                SpeedMenu {
                    id: speed
                    objectName: "playerWindow.speed"
                    dark: true
                    text: window.view.speedLabel
                    labelColor: Theme.onVideo
                    entries: window.view.speeds
                    tip: qsTr("播放速度")
                    focusAfter: content
                    onChosen: (value) => window.view.chooseSpeed(value)
                }
                BarButton {
                    id: pin
                    objectName: "playerWindow.pin"
                    visible: !window.view.state.fullScreen
                    symbol: window.view.state.pinned ? "pin.fill" : "pin"
                    tip: window.view.state.pinned ? qsTr("取消置顶") : qsTr("置顶：一直浮在其他窗口上面")
                    onClicked: window.view.state.togglePinned()
                }
                BarButton {
                    objectName: "playerWindow.fullScreen"
                    symbol: window.view.state.fullScreen ? "arrow.down.right.and.arrow.up.left"
                                                         : "arrow.up.left.and.arrow.down.right"
                    tip: window.view.state.fullScreen ? qsTr("退出全屏（Esc）") : qsTr("全屏（F，或双击画面）")
                    onClicked: window.view.state.toggleFullScreen()
                }
            }
        }
    }
}
