import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orlatch.Kit

// The offer to undo the last change of a paragraph (saved, deleted, restored, merged), for 8 s;
// Ctrl+Z outside a text field does the same.
Rectangle {
    id: bar
    required property var editing

    objectName: "transcript.undoBar"
    visible: editing.undoShown
    implicitWidth: row.implicitWidth + 28
    implicitHeight: 34
    radius: height / 2
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    layer.enabled: visible
    layer.effect: DropShadow { color: Qt.rgba(0, 0, 0, 0.12); radius: 10; samples: 21; verticalOffset: 3 }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 12
        Text {
            text: bar.editing.undoLabel
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textSecondary
        }
        KestButton {
            objectName: "transcript.undo"
            kind: "text"
            size: "small"
            text: qsTr("撤销")
            onClicked: bar.editing.undo()
        }
    }
}
