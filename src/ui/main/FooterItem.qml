import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// A navigation row: symbol, title and an optional trailing number.
Rectangle {
    id: row
    property string symbol
    property string title
    property bool isOn: false
    property string detail: ""
    signal clicked()

    implicitHeight: 28
    radius: 7
    color: isOn ? Theme.selection : area.containsMouse ? Theme.hover : "transparent"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 9
        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            SymbolIcon {
                anchors.centerIn: parent
                width: 13
                height: 13
                name: row.symbol
                color: row.isOn ? Theme.ink : Theme.textTertiary
                visible: known
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: Theme.system(13, row.isOn ? Font.Medium : Font.Normal)
            color: row.isOn ? Theme.ink : Theme.textSecondary
        }
        Item { Layout.fillWidth: true }
        Text {
            visible: row.detail.length > 0
            text: row.detail
            textFormat: Text.PlainText
            font: Theme.monoDigits(11)
            color: Theme.textTertiary
        }
    }
    Pressable {
        id: area
        objectName: "footerItem.press"
        anchors.fill: parent
        name: row.title + (row.detail.length > 0 ? " " + row.detail : "")
        role: Accessible.Button
        checkable: true
        checked: row.isOn
        ringRadius: row.radius
        onActivated: row.clicked()
    }
}
