import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One shortcut: what it does, and its keys on a key cap.
Column {
    id: shortcut
    required property string label
    required property string keys
    spacing: 0

    Rectangle { width: shortcut.width; height: 1; color: Theme.lineSoft }
    RowLayout {
        width: shortcut.width
        Text {
            Layout.topMargin: 7
            Layout.bottomMargin: 7
            Layout.fillWidth: true
            text: shortcut.label
            textFormat: Text.PlainText
            font: Theme.system(13)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.preferredHeight: 22
            Layout.preferredWidth: capText.implicitWidth + 14
            radius: 5
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            Text {
                id: capText
                objectName: "help.keys"
                anchors.centerIn: parent
                text: shortcut.keys
                textFormat: Text.PlainText
                font: Theme.monoDigits(12, Theme.Medium)
                color: Theme.ink
            }
        }
    }
}
