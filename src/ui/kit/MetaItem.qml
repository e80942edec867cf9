import QtQuick
import Orlatch.Kit

// A symbol and a short text in a meta line; one line, cut when too long.
Row {
    id: meta
    property string symbol
    property string text
    property color color: Theme.textTertiary
    spacing: 5
    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 10.5
        height: 10.5
        name: meta.symbol
        color: meta.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: meta.width > 0 ? Math.max(0, Math.min(implicitWidth, meta.width - 15.5)) : implicitWidth
        text: meta.text
        textFormat: Text.PlainText
        font: Theme.monoDigits(12.5)
        color: meta.color
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
