import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu of the recording page from its lines (MenuRows): headers, text lines and
// dividers are not chosen; a toggle shows its check; a line may show its shortcut;
// a submenu line opens the menu `submenus` holds under its key, nested in this one
// (Right or Return opens it, Left or Escape goes back). Choosing a line signals
// `picked` with its key. The keyboard walks it as any menu.
PlainMenu {
    id: rowsMenu
    required property var rows
    // The menus of the submenu lines, by their keys; each takes its line's text as its title.
    property var submenus: ({})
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
    // The line of a nested menu, made by the menu itself.
    delegate: RowItem { kind: "submenu" }

    // One line: its kind, look and tip; the submenu line's text is its menu's title.
    component RowItem: PlainMenuItem {
        id: item
        property string kind: "item"
        property string key
        property string tip
        property bool destructive: false
        property string shortcut
        readonly property bool choosable: kind === "item" || kind === "toggle" || kind === "submenu"
        height: kind === "divider" ? 9 : kind === "header" ? Math.max(26, implicitHeight) : implicitHeight
        checkable: kind === "toggle"
        Accessible.name: text
        Accessible.description: tip
        QuickTip.text: tip
        indicator: null
        arrow: null
        // A header wraps at the lines' width instead of widening the menu for itself.
        onImplicitWidthChanged: if (kind !== "header") rowsMenu.widest = Math.max(rowsMenu.widest, implicitWidth)
        Component.onCompleted: if (kind !== "header") rowsMenu.widest = Math.max(rowsMenu.widest, implicitWidth)
        background: Rectangle {
            radius: 5
            color: (item.highlighted || (item.subMenu && item.subMenu.visible)) && item.enabled ? Theme.hover : "transparent"
            border.width: item.visualFocus ? 1 : 0
            border.color: Theme.alpha(Theme.brand, 0.6)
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
                anchors.verticalCenter: parent.verticalCenter
                width: item.kind === "header" ? item.availableWidth : implicitWidth
                wrapMode: item.kind === "header" ? Text.Wrap : Text.NoWrap
                text: item.kind === "submenu" ? item.text + "  ›" : item.text
                textFormat: Text.PlainText
                font: item.kind === "header" ? Theme.system(11, Font.Medium) : Theme.system(13)
                color: item.kind === "header" || item.kind === "text" ? Theme.textTertiary
                     : !item.enabled ? Theme.textFaint
                     : item.destructive ? Theme.danger : Theme.label
            }
            Text {
                visible: item.shortcut.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: item.shortcut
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

    Instantiator {
        model: rowsMenu.rows
        delegate: RowItem {
            id: line
            required property var model
            kind: model.kind
            key: model.key
            tip: model.tip
            destructive: model.destructive
            shortcut: model.shortcut
            objectName: rowsMenu.objectName + "." + model.key
            enabled: choosable && model.enabled
            checked: model.checked
            text: model.text
            onTriggered: {
                rowsMenu.picked(line.model.key)
                // A toggle follows the share record, never its own click.
                checked = Qt.binding(() => line.model.checked)
            }
        }
        onObjectAdded: (index, object) => {
            const submenu = rowsMenu.submenus[object.key]
            if (object.kind !== "submenu" || !submenu) {
                rowsMenu.insertItem(index, object)
                return
            }
            // The nested menu takes the line's place; its own line follows the row's.
            submenu.title = Qt.binding(() => object.text)
            rowsMenu.insertMenu(index, submenu)
            const made = rowsMenu.itemAt(index)
            made.objectName = object.objectName
            made.tip = Qt.binding(() => object.tip)
            made.enabled = Qt.binding(() => object.enabled)
        }
        onObjectRemoved: (index, object) => {
            const submenu = rowsMenu.submenus[object.key]
            if (object.kind === "submenu" && submenu)
                rowsMenu.removeMenu(submenu)
            else
                rowsMenu.removeItem(object)
        }
    }
}
