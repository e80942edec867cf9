import QtQuick
import Orlatch.Kit

// A running step: the small spinner and its status text.
Row {
    id: line
    property string text
    spacing: 8
    Spinner { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; running: line.visible }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: line.text
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.textTertiary
    }
}
