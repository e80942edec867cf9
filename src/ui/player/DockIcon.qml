import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A square icon button of the dock, washed while the pointer is on it; `help` is its tip and its name.
T.AbstractButton {
    id: control
    property string symbol
    property color tint: Theme.textSecondary
    property string help
    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.4
    QuickTip.text: help
    Accessible.role: Accessible.Button
    Accessible.name: help
    PressKeys.enabled: true

    background: Rectangle {
        radius: 7
        color: control.hovered || control.down ? Theme.hover : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 13
            height: 13
            name: control.symbol
            color: control.tint
        }
    }
}
