import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The panel the status item opens: what the recorder is doing, and Stop.
Window {
    id: panel
    objectName: "menuBarPanel"
    required property var model

    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 260
    height: content.implicitHeight + 2 * Theme.space.m
    // The ground and the text take the same appearance, so neither vanishes on the other.
    color: Theme.background
    onActiveChanged: if (!active) close()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.space.m
        spacing: Theme.space.s

        RowLayout {
            spacing: Theme.space.s
            Text {
                objectName: "menuBarPanel.status"
                text: panel.model.status
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.ink
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "menuBarPanel.clock"
                text: panel.model.clock
                textFormat: Text.PlainText
                font: Theme.timestamp
                color: Theme.textTertiary
            }
        }
        KestButton {
            objectName: "menuBarPanel.stop"
            text: qsTr("停止录音")
            kind: "primary"
            fill: true
            visible: panel.model.canStop
            onClicked: panel.model.stop()
        }
    }
}
