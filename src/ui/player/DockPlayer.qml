import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit
import Orlatch.Player

// The page's transport row: 15 s back, play or pause, 15 s forward, the time,
// the speed menu, and the mark and video buttons when the page gives them.
// While the player has nothing to play its controls are off; the warning
// sign then says why.
Item {
    id: dock
    required property DockPlayerModel model

    // The video button carries its label only when the whole row has room for it. The dock asks
    // for that room whether or not the label shows: asking for its width of the moment, a label
    // once dropped (a longer one, or a narrower bar a moment) never came back.
    readonly property real labeledWidth: controls.implicitWidth + (dock.model.hasVideo ? row.spacing + videoButton.labeledWidth : 0)
    implicitWidth: labeledWidth
    implicitHeight: 30

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

    Row {
        id: controls
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        DockIcon {
            objectName: "dock.problem"
            visible: !dock.model.available && dock.model.problem.length > 0
            anchors.verticalCenter: parent.verticalCenter
            symbol: "exclamationmark.triangle"
            tint: Theme.danger
            help: dock.model.problem
        }
        DockIcon {
            objectName: "dock.back"
            enabled: dock.model.available
            anchors.verticalCenter: parent.verticalCenter
            symbol: "gobackward.15"
            help: qsTr("后退 15 秒")
            onClicked: dock.model.back()
        }
        T.AbstractButton {
            id: playButton
            objectName: "dock.play"
            enabled: dock.model.available
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 30
            implicitHeight: 30
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            opacity: enabled ? 1 : 0.4
            QuickTip.text: dock.model.playing ? qsTr("暂停（空格）") : qsTr("播放（空格）")
            Accessible.role: Accessible.Button
            Accessible.name: QuickTip.text
            PressKeys.enabled: true
            onClicked: dock.model.togglePlay()
            background: Rectangle {
                radius: width / 2
                color: Theme.ink
                border.width: playButton.visualFocus ? 2 : 0
                border.color: Theme.alpha(Theme.brand, 0.8)
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    name: dock.model.playing ? "pause.fill" : "play.fill"
                    color: Theme.onInk
                }
            }
        }
        DockIcon {
            objectName: "dock.forward"
            enabled: dock.model.available
            anchors.verticalCenter: parent.verticalCenter
            symbol: "goforward.15"
            help: qsTr("前进 15 秒")
            onClicked: dock.model.forward()
        }
        Text {
            objectName: "dock.time"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 6
            rightPadding: 6
            text: dock.model.timeText
            textFormat: Text.PlainText
            font: Theme.monoDigits(12.5)
            color: Theme.textSecondary
            opacity: dock.model.available ? 1 : 0.4
            QuickTip.text: dock.model.durationTip
            Accessible.role: Accessible.StaticText
            Accessible.name: text + "，" + dock.model.durationTip
        }
        SpeedMenu {
            objectName: "dock.speed"
            enabled: dock.model.available
            anchors.verticalCenter: parent.verticalCenter
            text: dock.model.speedLabel
            labelColor: dock.model.normalSpeed ? Theme.textSecondary : Theme.brandText
            entries: dock.model.speeds
            withSkipSilence: true
            skipSilence: dock.model.skipSilence
            tip: qsTr("播放速度；也可以跳过没人说话的地方")
            onChosen: (speed) => dock.model.chooseSpeed(speed)
            onSkipSilenceToggled: (on) => dock.model.skipSilence = on
        }
        DockIcon {
            objectName: "dock.mark"
            visible: dock.model.hasMark
            enabled: dock.model.available
            anchors.verticalCenter: parent.verticalCenter
            symbol: dock.model.justMarked ? "flag.fill" : "flag"
            tint: Theme.brandText
            help: dock.model.markTip
            onClicked: dock.model.mark()
        }
    }
        DockVideoButton {
            id: videoButton
            objectName: "dock.video"
            visible: dock.model.hasVideo
            enabled: dock.model.available
            anchors.verticalCenter: parent.verticalCenter
            on: dock.model.videoOn
            labeled: dock.width <= 0 || dock.labeledWidth <= dock.width
            onClicked: dock.model.toggleVideo()
        }
    }
}
