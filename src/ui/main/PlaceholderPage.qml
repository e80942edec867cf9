import QtQuick
import Orlatch.Kit

// A page still to come: says what it will hold.
Item {
    property string text
    Text {
        objectName: "placeholder.text"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: parent.text
        textFormat: Text.PlainText
        font: Theme.body
        color: Theme.textTertiary
    }
}
