import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// A pop-up menu whose face is its choice: `rows` a list of {value, name, divider},
// `current` the value chosen; a pick signals `chosen`. Its own label is hidden and
// is its accessible name.
T.AbstractButton {
    id: picker
    property var rows: null
    property string current
    property string currentName
    property string label
    property string placeholder  // shown while nothing is chosen
    signal chosen(string value)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    // From the name's own width (the face's follows the width it is given): padding, name, gap, chevron.
    implicitWidth: Math.ceil(20 + choiceText.implicitWidth + 5 + 8)  // whole pixels: a layout rounds, and a cut name would show
    implicitHeight: 24
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label
    Accessible.description: currentName
    PressKeys.enabled: true
    onClicked: menu.popup(picker, 0, picker.height + 2)

    background: Rectangle {
        radius: 6
        color: picker.hovered || menu.visible ? Theme.hover : Theme.fill
        border.width: picker.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        Row {
            id: face
            anchors.centerIn: parent
            spacing: 5
            Text {
                id: choiceText
                anchors.verticalCenter: parent.verticalCenter
                // Cut at its end when the row gives the picker less than its width.
                width: Math.min(implicitWidth, Math.max(0, picker.width - 20 - 5 - 8))
                text: picker.currentName.length > 0 ? picker.currentName : picker.placeholder
                textFormat: Text.PlainText
                font: Theme.system(12)
                color: picker.currentName.length > 0 ? Theme.label : Theme.textFaint
                elide: Text.ElideRight
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                name: "chevron.down"
                color: Theme.textTertiary
            }
        }
    }

    PlainMenu {
        id: menu
        objectName: picker.objectName + ".menu"
        Instantiator {
            model: picker.rows
            delegate: PlainMenuItem {
                id: item
                required property var model
                readonly property bool divider: model.divider
                objectName: picker.objectName + ".item." + model.index
                text: divider ? "" : model.name
                enabled: !divider
                height: divider ? 9 : implicitHeight
                checkable: !divider
                checked: !divider && model.value === picker.current
                onTriggered: {
                    picker.chosen(item.model.value)
                    checked = Qt.binding(() => !item.divider && item.model.value === picker.current)
                }
                Rectangle {
                    visible: item.divider
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    width: parent.width - 16
                    height: 1
                    color: Theme.lineSoft
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
