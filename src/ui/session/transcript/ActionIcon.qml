import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// One icon of the paragraph action bar: the symbol darkens and a fill shows under the pointer.
T.AbstractButton {
    id: icon
    property string symbol
    property string help

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: 26
    implicitHeight: 24
    Accessible.role: Accessible.Button
    Accessible.name: help
    QuickTip.text: help
    PressKeys.enabled: true

    background: Rectangle {
        radius: 5
        color: icon.hovered || icon.visualFocus ? Theme.hover : "transparent"
        border.width: icon.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            name: icon.symbol
            color: icon.hovered || icon.visualFocus ? Theme.ink : Theme.textSecondary
        }
    }
}
