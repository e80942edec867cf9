import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// A question that waits for an answer. `result` is the index of the button
// chosen, -1 when the window is closed without one.
Window {
    id: alert
    objectName: "alert"
    property string message
    property string informative
    property var buttons: []
    property int result: -1

    title: "Orlatch"
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    width: 420
    height: content.implicitHeight + 2 * Theme.space.xl
    minimumWidth: 320
    color: Theme.background

    function choose(index) {
        result = index
        close()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.space.xl
        spacing: Theme.space.m

        Text {
            objectName: "alert.message"
            text: alert.message
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "alert.informative"
            text: alert.informative
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Theme.space.xs
            spacing: Theme.space.s
            Repeater {
                model: alert.buttons
                KestButton {
                    required property int index
                    required property string modelData
                    objectName: "alert.button" + index
                    text: modelData
                    kind: index === 0 ? "primary" : "secondary"
                    onClicked: alert.choose(index)
                }
            }
        }
    }

    Shortcut { sequence: "Return"; onActivated: alert.choose(0) }
    Shortcut { sequence: "Escape"; onActivated: alert.close() }
}
