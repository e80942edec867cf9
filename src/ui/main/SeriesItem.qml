import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One series: its colour, its name and how many recordings it holds.
Rectangle {
    id: row
    property string name
    property int count: 0
    property bool isOn: false
    property color dot: Theme.seriesColor(name)
    // In the sidebar's list, which is the Tab stop and moves the keyboard among its rows.
    property bool inList: false
    signal clicked()

    implicitHeight: 28
    radius: 7
    color: isOn ? Theme.selection : area.containsMouse ? Theme.hover : "transparent"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 9
        Rectangle { width: 8; height: 8; radius: 2; color: row.dot }
        Text {
            Layout.fillWidth: true
            text: Names.alone(row.name)
            textFormat: Text.PlainText
            font: Theme.system(13, row.isOn ? Font.Medium : Font.Normal)
            color: row.isOn ? Theme.ink : Theme.textSecondary
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            text: row.count
            textFormat: Text.PlainText
            font: Theme.monoDigits(11)
            color: Theme.textTertiary
        }
    }
    Pressable {
        id: area
        objectName: "seriesItem.press"
        anchors.fill: parent
        name: row.name + " " + row.count
        role: Accessible.ListItem
        focus: row.inList
        activeFocusOnTab: !row.inList && enabled && visible
        checkable: true
        checked: row.isOn
        ringRadius: row.radius
        onActivated: row.clicked()
    }
}
