import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A suggested question beside the scopes: an outlined capsule that asks it.
T.AbstractButton {
    id: chip
    focusPolicy: Qt.TabFocus
    PressKeys.enabled: true
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    property real maximumWidth: parent ? parent.width : Infinity
    implicitWidth: Math.min(label.implicitWidth + leftPadding + rightPadding, maximumWidth)
    implicitHeight: 26
    Accessible.name: text

    contentItem: ChipLabel { id: label; chip: chip }
    background: Rectangle {
        radius: height / 2
        color: chip.hovered ? Theme.hover : "transparent"
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
    }
}
