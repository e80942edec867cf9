import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// Opens the record page (it starts nothing); shows the clock while recording.
Rectangle {
    id: button
    required property var sidebar
    readonly property bool recording: sidebar.recording

    objectName: "sidebar.newRecording"
    implicitHeight: 32
    radius: 8
    color: Theme.surface
    border.color: sidebar.route === "record" ? Theme.alpha(Theme.ink, 0.55) : Theme.line
    border.width: sidebar.route === "record" ? 1.2 : 1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 10
        spacing: 8
        Rectangle { width: 8; height: 8; radius: 4; color: Theme.brand }
        Text {
            text: button.recording ? button.sidebar.recordingTitle : qsTr("新录制")
            textFormat: Text.PlainText
            font: Theme.system(13.5, Font.Medium)
            color: button.recording ? Theme.brand : Theme.ink
        }
        Item { Layout.fillWidth: true }
        Text {
            text: button.recording ? button.sidebar.elapsed : button.sidebar.newRecordingKey
            textFormat: Text.PlainText
            font: button.recording ? Theme.monoDigits(11.5, Font.Medium) : Theme.system(10.5, Font.Medium)
            color: button.recording ? Theme.brand : Theme.textFaint
        }
    }
    Pressable {
        objectName: "newRecording.press"
        anchors.fill: parent
        name: button.recording ? button.sidebar.recordingTitle + " " + button.sidebar.elapsed : qsTr("新录制")
        description: button.recording ? "" : button.sidebar.newRecordingKey
        ringRadius: button.radius
        onActivated: button.sidebar.openRecord()
    }
}
