import QtQuick
import Orlatch.Kit

// A scope of the question area, one choice of several: a capsule, filled in ink while chosen.
ChoiceButton {
    id: chip
    leftPadding: 10
    rightPadding: 10
    // A long series name is cut at the end inside its row, never past the page's edge.
    property real maximumWidth: parent ? parent.width : Infinity
    implicitWidth: Math.min(label.implicitWidth + leftPadding + rightPadding, maximumWidth)
    implicitHeight: 26

    contentItem: ChipLabel { id: label; chip: chip }
    background: Rectangle {
        radius: height / 2
        color: chip.checked ? Theme.ink : chip.hovered ? Theme.hover : Theme.track
        border.width: chip.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
}
