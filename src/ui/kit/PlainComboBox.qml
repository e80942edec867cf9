import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A combo box whose entries and face are plain text: a choice named with markup
// shows its characters. Restyle it as any ComboBox; a face of the caller's own
// (`contentItem`) is a Text with its textFormat set.
ComboBox {
    id: control
    delegate: PlainMenuItem {
        required property int index
        width: ListView.view.width
        text: control.textAt(index)
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }
    contentItem: Text {
        leftPadding: 8
        rightPadding: control.indicator ? control.indicator.width + 8 : 8
        text: Names.alone(control.displayText)
        textFormat: Text.PlainText
        font: control.font
        color: Theme.label
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
