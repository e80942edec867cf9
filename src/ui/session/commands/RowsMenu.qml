import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu of the recording page from its lines (MenuRows): headers, text lines and
// dividers are not chosen; a toggle shows its check; a line may show its shortcut.
// Choosing a line signals `picked` with its key. The keyboard walks it as any menu.
PlainMenu {
    id: rowsMenu
    required property var rows
    // The widest line's own width: the menu is as wide as its longest line.
    property real widest: 0
    signal picked(string key)

    implicitWidth: Math.max(200, widest + leftPadding + rightPadding)
    padding: 4
    background: Rectangle {
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
    }

    Instantiator {
        model: rowsMenu.rows
        delegate: PlainMenuItem {
            id: item
            required property var model
            readonly property string kind: model.kind
            readonly property bool choosable: kind === "item" || kind === "toggle" || kind === "submenu"
            objectName: rowsMenu.objectName + "." + model.key
            enabled: choosable && model.enabled
            height: kind === "divider" ? 9 : kind === "header" ? 26 : implicitHeight
            checkable: kind === "toggle"
            checked: model.checked
            text: model.text
            Accessible.name: model.text
            Accessible.description: model.tip
            Accessible.role: kind === "toggle" ? Accessible.CheckBox : Accessible.MenuItem
            QuickTip.text: model.tip
            indicator: null
            arrow: null
            onImplicitWidthChanged: rowsMenu.widest = Math.max(rowsMenu.widest, implicitWidth)
            Component.onCompleted: rowsMenu.widest = Math.max(rowsMenu.widest, implicitWidth)
            background: Rectangle {
                radius: 5
                color: item.highlighted && item.enabled ? Theme.hover : "transparent"
                border.width: item.visualFocus ? 1 : 0
                border.color: Theme.alpha(Theme.brand, 0.6)
            }
            onTriggered: {
                rowsMenu.picked(item.model.key)
                // A toggle follows the share record, never its own click.
                checked = Qt.binding(() => item.model.checked)
            }
            contentItem: Row {
                spacing: 8
                visible: item.kind !== "divider"
                Text {
                    visible: item.checkable
                    width: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.checked ? "✓" : ""
                    textFormat: Text.PlainText
                    font: Theme.system(13)
                    color: Theme.label
                }
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.kind === "submenu" ? item.text + "  ›" : item.text
                    textFormat: Text.PlainText
                    font: item.kind === "header" ? Theme.system(11, Font.Medium) : Theme.system(13)
                    color: item.kind === "header" || item.kind === "text" ? Theme.textTertiary
                         : !item.enabled ? Theme.textFaint
                         : item.model.destructive ? Theme.danger : Theme.label
                }
                Text {
                    visible: item.model.shortcut.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.model.shortcut
                    textFormat: Text.PlainText
                    font: Theme.system(11)
                    color: Theme.textFaint
                }
            }
            Rectangle {
                visible: item.kind === "divider"
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                width: parent.width - 16
                height: 1
                color: Theme.lineSoft
            }
        }
        onObjectAdded: (index, object) => rowsMenu.insertItem(index, object)
        onObjectRemoved: (index, object) => rowsMenu.removeItem(object)
    }
}
