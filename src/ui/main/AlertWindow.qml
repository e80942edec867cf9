import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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
    height: content.implicitHeight + 40
    minimumWidth: 320

    function choose(index) {
        result = index
        close()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            objectName: "alert.message"
            text: alert.message
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "alert.informative"
            text: alert.informative
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Repeater {
                model: alert.buttons
                Button {
                    objectName: "alert.button" + index
                    text: modelData
                    highlighted: index === 0
                    onClicked: alert.choose(index)
                }
            }
        }
    }

    Shortcut { sequence: "Return"; onActivated: alert.choose(0) }
    Shortcut { sequence: "Escape"; onActivated: alert.close() }
}
