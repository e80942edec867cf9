import QtQuick
import Orlatch.Kit

// The tab switch of the bottom bar: one button for each tab shown. In the compact
// bar the buttons show their symbols only, with their titles as hover tips.
Rectangle {
    id: group
    required property var page
    property bool compact: false

    objectName: "session.tabs"
    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: 9
    color: Theme.fill
    Accessible.role: Accessible.PageTabList

    Row {
        id: row
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: group.page.tabs
            delegate: PageTabButton {
                id: button
                required property var model
                selected: group.page.tab === model.key
                objectName: "session.tab." + model.key
                text: model.title
                implicitWidth: label.implicitWidth + 20
                implicitHeight: 28
                QuickTip.text: group.compact ? model.title : ""
                onClicked: group.page.tab = model.key

                background: Rectangle {
                    radius: 7
                    color: button.selected ? Theme.surface : button.hovered ? Theme.hover : "transparent"
                    border.width: button.visualFocus ? 2 : 0
                    border.color: Theme.alpha(Theme.brand, 0.6)
                    Rectangle {  // the selected tab's hairline shadow
                        visible: button.selected
                        z: -1
                        anchors.fill: parent
                        anchors.topMargin: 0.5
                        anchors.bottomMargin: -0.5
                        radius: 7
                        color: Theme.alpha("black", 0.12)
                    }
                }
                contentItem: Item {
                    Row {
                        id: label
                        anchors.centerIn: parent
                        spacing: 5
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12
                            height: 12
                            name: button.model.symbol
                            color: button.selected ? Theme.ink : Theme.textSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !group.compact
                            text: button.model.title
                            textFormat: Text.PlainText
                            font: Theme.system(12.5, button.selected ? Theme.Semibold : Theme.Regular)
                            color: button.selected ? Theme.ink : Theme.textSecondary
                        }
                    }
                }
            }
        }
    }
}
