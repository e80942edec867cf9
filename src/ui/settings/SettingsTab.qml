import QtQuick
import Orlatch.Kit

// One tab of the settings' bar: its symbol over its title, filled while its page is shown.
PageTabButton {
    id: tab
    property string title
    property string symbol
    property alias shown: tab.selected

    text: title
    implicitWidth: Math.max(64, label.implicitWidth + 16)
    implicitHeight: label.implicitHeight + 12

    background: Rectangle {
        radius: 8
        color: tab.shown ? Theme.selection : (tab.hovered ? Theme.hover : "transparent")
        border.width: tab.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        Column {
            id: label
            anchors.centerIn: parent
            spacing: 3
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 18
                height: 18
                name: tab.symbol
                color: tab.shown ? Theme.ink : Theme.textSecondary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.title
                textFormat: Text.PlainText
                font: Theme.system(11.5)
                color: tab.shown ? Theme.ink : Theme.textSecondary
            }
        }
    }
}
