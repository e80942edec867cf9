import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One notice of the page: its symbol, its message and its buttons (the children).
// A page card (keep, language) stands on the brand's soft ground, centred on its
// row; a tab notice on the track's ground, aligned on the message's first line.
Rectangle {
    id: card
    property string symbol
    property string message
    property bool pageCard: false
    property color messageColor: Theme.textSecondary
    default property alias buttons: buttonRow.data

    implicitHeight: row.implicitHeight + 2 * Theme.space.m
    radius: Theme.radius.small
    color: pageCard ? Theme.brandSoft : Theme.track
    Accessible.role: Accessible.Notification
    Accessible.name: message

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.space.m
        spacing: Theme.space.s
        SymbolIcon {
            Layout.alignment: card.pageCard ? Qt.AlignVCenter : Qt.AlignTop
            Layout.topMargin: card.pageCard ? 0 : 1
            width: 13
            height: 13
            name: card.symbol
            color: Theme.brandText
        }
        Text {
            objectName: card.objectName + ".message"
            Layout.fillWidth: true
            Layout.alignment: card.pageCard ? Qt.AlignVCenter : Qt.AlignTop
            text: card.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: card.messageColor
        }
        Row {
            id: buttonRow
            Layout.alignment: card.pageCard ? Qt.AlignVCenter : Qt.AlignTop
            spacing: Theme.space.s
        }
    }
}
