import QtQuick
import Orlatch.Kit

// "录音在这里暂停了 N 分钟" above the paragraph after a pause, level with the text.
Item {
    id: row
    required property string text
    readonly property var list: ListView.view

    width: list.width
    height: line.height + 8
    Row {
        id: line
        x: row.list.columnX + 70
        y: 8
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: "pause.circle"
            color: Theme.textTertiary
        }
        Text {
            text: row.text
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textTertiary
        }
    }
}
