import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// A line for the terminal, selectable, with a button that copies it.
RowLayout {
    id: line
    property string command
    signal copy()
    spacing: 8

    Rectangle {
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        Layout.leftMargin: 44
        implicitHeight: commandText.implicitHeight + 10
        radius: 6
        color: Theme.track
        TextEdit {
            id: commandText
            objectName: "commandLine.text"
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            width: parent.width - 16
            text: line.command
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 12
            color: Theme.ink
            selectionColor: Theme.selection
            selectedTextColor: Theme.ink
            activeFocusOnPress: false
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    KestButton {
        objectName: "commandLine.copy"
        Layout.bottomMargin: 12
        Layout.alignment: Qt.AlignVCenter
        kind: "text"
        size: "small"
        text: qsTr("复制")
        onClicked: line.copy()
    }
}
