import QtQuick
import Orlatch.Kit

// "⋯" between two stretches of the marks-only review: paragraphs were left out here.
Item {
    id: row
    readonly property var list: ListView.view
    width: list.width
    height: gap.height + 8
    Text {
        id: gap
        objectName: "transcript.gap"
        x: row.list.columnX + 70
        y: 8
        text: "\u22ef"
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.textTertiary
        Accessible.name: qsTr("中间略过了几段")
    }
}
