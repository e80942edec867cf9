import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The panel the status item opens: what the recorder is doing, and Stop.
Window {
    id: panel
    objectName: "menuBarPanel"
    required property var model

    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 260
    height: content.implicitHeight + 24
    // A plain Window paints white whatever the desktop: light labels on a dark desktop vanished.
    color: palette.window
    onActiveChanged: if (!active) close()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Label { objectName: "menuBarPanel.status"; text: panel.model.status; textFormat: Text.PlainText; Layout.fillWidth: true }
            Label { objectName: "menuBarPanel.clock"; text: panel.model.clock; textFormat: Text.PlainText; font.family: "monospace" }
        }
        Button {
            objectName: "menuBarPanel.stop"
            text: qsTr("停止录音")
            visible: panel.model.canStop
            Layout.fillWidth: true
            onClicked: panel.model.stop()
        }
    }
}
