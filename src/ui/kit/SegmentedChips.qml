import QtQuick
import Qt5Compat.GraphicalEffects
import Orlatch.Kit

// A chip picker over `items`. `selection` (undefined: none) is the caller's:
// a click only calls `select(item)`, also on the selected chip.
Rectangle {
    id: chips
    property var items: []
    property var selection: undefined
    property var label: function (item) { return String(item) }
    property real chipHeight: 26
    signal select(var item)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: chipHeight + 4
    radius: 8
    color: Theme.track

    Row {
        id: row
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: chips.items
            // A choice, so that screen readers say which chip is chosen.
            ChoiceButton {
                id: chip
                objectName: "chip" + index
                selected: chips.selection !== undefined && chips.selection !== null && chips.selection === modelData
                text: chips.label(modelData)
                implicitWidth: chipText.implicitWidth + 24
                implicitHeight: chips.chipHeight
                onClicked: chips.select(modelData)

                background: Rectangle {
                    visible: chip.selected || chip.visualFocus
                    radius: 6
                    color: !chip.selected ? "transparent" : Theme.dark ? Qt.rgba(1, 1, 1, 0.16) : "white"
                    border.width: chip.visualFocus ? 2 : 0
                    border.color: Theme.alpha(Theme.brand, 0.6)
                    layer.enabled: chip.selected && !Theme.dark
                    layer.effect: DropShadow { color: Qt.rgba(0, 0, 0, 0.15); radius: 1; samples: 3; verticalOffset: 0.5 }
                }
                contentItem: Text {
                    id: chipText
                    text: chip.text
                    textFormat: Text.PlainText
                    font: Theme.system(12, chip.selected ? Theme.Semibold : Theme.Medium)
                    color: chip.selected ? Theme.label : Theme.secondaryLabel
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
