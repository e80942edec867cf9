import QtQuick
import Orlatch.Kit
import Orlatch.Session.Transcript

// The translation of the paragraph above it, level with the paragraph's text; selectable.
Item {
    id: row
    required property int paragraph
    required property string text
    readonly property var list: ListView.view

    width: list.width
    height: line.height + 8
    TextEdit {
        id: line
        objectName: "transcript.translation." + row.paragraph
        x: row.list.columnX + 70
        y: 8
        width: row.list.columnWidth - 70
        text: row.text
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: Theme.system(14)
        color: Theme.textTertiary
        selectionColor: Theme.selection
        activeFocusOnTab: false
        SentenceTextView { target: line; spacing: 4; dark: Theme.dark }
    }
}
