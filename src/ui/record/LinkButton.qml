import QtQuick
import Orlatch.Kit

// A plain text button underlined by a thin rule 2 pt below its label.
Item {
    id: link
    property alias text: label.text
    property alias font: label.font
    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Text {
        id: label
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font: Theme.system(13)
    }
    Rectangle {
        width: label.width
        height: 1
        y: label.height + 2 - 1
        color: Theme.line
    }
    Pressable {
        objectName: "linkButton.press"
        anchors.fill: parent
        anchors.margins: -2
        name: label.text
        description: link.QuickTip.text
        role: Accessible.Link
        ringRadius: 3
        onActivated: link.clicked()
    }
}
