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
        id: edit
        objectName: "paragraphRow.text"
        Layout.fillWidth: true
        // The last paragraph grows as speech comes: the new words are added at
        // its end, so a selection in it stays where the user made it.
        readonly property string source: row.text
        onSourceChanged: {
            if (source.startsWith(text))
                insert(length, source.slice(text.length))
            else
                text = source
        }
        Component.onCompleted: text = source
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
