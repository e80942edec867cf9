import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// A question over the page with its answers; `answered` gets the index of the
// button chosen, -1 when it is closed without one. The first button is the default.
Popup {
    id: dialog
    property string title
    property string message
    property var buttons: []
    property var kinds: []  // per button: "primary", "secondary" or "danger"
    signal answered(int index)

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.max(400, buttonRow.implicitWidth + leftPadding + rightPadding)
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: if (repeater.count > 0) repeater.itemAt(0).forceActiveFocus()
    Shortcut { sequence: "Escape"; enabled: dialog.visible; onActivated: dialog.answered(-1) }

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Text {
            objectName: "confirm.title"
            Layout.fillWidth: true
            text: dialog.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "confirm.message"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.message
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        RowLayout {
            id: buttonRow
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Theme.space.xs
            spacing: Theme.space.s
            Repeater {
                id: repeater
                model: dialog.buttons
                KestButton {
                    required property int index
                    required property string modelData
                    objectName: "confirm.button" + index
                    text: modelData
                    kind: dialog.kinds[index] || "secondary"
                    onClicked: dialog.answered(index)
                }
            }
        }
    }
}
