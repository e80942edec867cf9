import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// "回到正在播放": shown while the recording plays and the list no longer follows it.
T.AbstractButton {
    id: button
    required property var tab

    objectName: "transcript.backToPlaying"
    visible: tab.backShown
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: face.implicitWidth + 24
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("回到正在播放")
    QuickTip.text: qsTr("转写稿重新跟着播放往下走")
    onClicked: tab.backToPlaying()
    PressKeys.enabled: true

    background: VisualEffectBackground {
        material: "regular"
        radius: height / 2
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
    }
    contentItem: Item {}
    Row {
        id: face
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: "arrow.down.to.line"
            color: Theme.label
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("回到正在播放")
            textFormat: Text.PlainText
            font: Theme.system(12, Font.Medium)
            color: Theme.label
        }
    }
}
