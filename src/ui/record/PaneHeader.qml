import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The bar at the top of a page: a title, then the page's controls at the right end.
Item {
    id: header
    property string title
    default property alias trailing: trailingRow.data

    implicitHeight: 52
    height: 52

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 16
        spacing: Theme.space.s
        Text {
            objectName: "paneHeader.title"
            text: header.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
            maximumLineCount: 1
            elide: Text.ElideRight
            visible: text.length > 0
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: trailingRow
            spacing: Theme.space.s
        }
    }
}
