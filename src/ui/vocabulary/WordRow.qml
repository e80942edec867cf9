import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// One line of the word list: check box, term, misheard spellings, source and
// date. Double click edits; the context menu edits, copies or deletes. From the
// keyboard, Tab reaches the check box, Space or Return ticks it, the Menu key
// or Shift+F10 opens the menu below the row. The row changes nothing itself:
// its signals go to the page.
Item {
    id: row
    required property string key
    required property string term
    required property string wrongs
    required property bool hasWrongs
    required property string source
    required property string added
    required property bool selected
    signal toggle()
    signal edit()
    signal remove()
    signal copy()

    objectName: "row." + key
    implicitHeight: 35

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }

    Item {
        id: line
        objectName: "row.line"
        y: 1
        width: parent.width
        height: 34
        QuickTip.text: qsTr("双击编辑，右键有更多操作")

        HoverHandler { id: hover }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onDoubleTapped: row.edit()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => menu.popup(point.position.x, point.position.y)
        }
        Rectangle {
            anchors.fill: parent
            color: hover.hovered || check.visualFocus ? Theme.hover : "transparent"
        }

        Row {
            x: 12
            width: parent.width - 24
            height: parent.height
            spacing: 8

            // A check box that follows the selection: pressing it asks for the change.
            T.CheckBox {
                id: check
                objectName: "row.check"
                width: 18
                height: parent.height
                focusPolicy: Qt.TabFocus
                checked: row.selected
                nextCheckState: function () { return check.checkState }
                indicator: null
                Accessible.name: row.term
                Accessible.description: row.wrongs
                onClicked: row.toggle()
                PressKeys.enabled: true
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                        event.accepted = true
                        menu.popup(line, 12, line.height)
                    }
                }
                contentItem: Item {
                    Rectangle {
                        objectName: "row.check.ring"
                        anchors.centerIn: parent
                        width: 19
                        height: 19
                        radius: 5
                        visible: check.visualFocus
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.alpha(Theme.brand, 0.6)
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 13
                        height: 13
                        radius: 3
                        visible: row.selected
                        color: Theme.ink
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 11
                            height: 11
                            name: "checkmark"
                            color: Theme.background
                        }
                    }
                    SymbolIcon {
                        objectName: "row.box"
                        anchors.centerIn: parent
                        width: 15
                        height: 15
                        visible: !row.selected
                        name: "square"
                        color: Theme.textFaint
                        opacity: hover.hovered ? 1 : 0.6
                    }
                }
            }
            Text {
                objectName: "row.term"
                width: 190
                anchors.verticalCenter: parent.verticalCenter
                text: row.term
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.label
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "row.wrongs"
                width: Math.max(0, parent.width - 18 - 190 - 80 - 70 - 4 * 8)
                anchors.verticalCenter: parent.verticalCenter
                text: row.wrongs
                textFormat: Text.PlainText
                font: Theme.body
                color: row.hasWrongs ? Theme.secondaryLabel : Theme.textTertiary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "row.source"
                width: 80
                anchors.verticalCenter: parent.verticalCenter
                text: row.source
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondaryLabel
                maximumLineCount: 1
                elide: Text.ElideRight
                QuickTip.text: row.source
            }
            Text {
                objectName: "row.added"
                width: 70
                anchors.verticalCenter: parent.verticalCenter
                text: row.added
                textFormat: Text.PlainText
                font: Theme.monoDigits(11)
                color: Theme.secondaryLabel
                maximumLineCount: 1
            }
        }

        PlainMenu {
            id: menu
            objectName: "row.menu"
            PlainMenuItem { objectName: "row.menu.edit"; text: qsTr("编辑…"); onTriggered: row.edit() }
            PlainMenuItem { objectName: "row.menu.copy"; text: qsTr("复制"); onTriggered: row.copy() }
            MenuSeparator {}
            PlainMenuItem { objectName: "row.menu.remove"; text: qsTr("删除…"); onTriggered: row.remove() }
        }
    }
}
