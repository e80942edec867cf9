import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// A small caption with a line that runs to the end of the row.
Item {
    id: label
    property string text
    property real topPadding: 0
    implicitHeight: topPadding + row.implicitHeight + 6
    RowLayout {
        id: row
        y: label.topPadding
        width: label.width
        spacing: 8
        Text {
            text: label.text
            textFormat: Text.PlainText
            font: Theme.eyebrow
            color: Theme.textTertiary
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.lineSoft }
    }
}
