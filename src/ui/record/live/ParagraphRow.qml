import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One paragraph with its start time; the text can be selected.
RowLayout {
    id: row
    required property int index
    required property string clock
    required property string text

    objectName: "paragraphRow." + index
    spacing: Theme.space.m

    Text {
        Layout.preferredWidth: 52
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        horizontalAlignment: Text.AlignRight
        text: row.clock
        textFormat: Text.PlainText
        font: Theme.timestamp
        color: Theme.textTertiary
    }
    TextEdit {
        objectName: "paragraphRow.text"
        Layout.fillWidth: true
        text: row.text
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: Theme.reading
        color: Theme.ink
        selectionColor: Theme.selection
        selectedTextColor: Theme.ink
    }
}
