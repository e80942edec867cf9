import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// An icon-only toolbar button, 30 × 28, washed while the pointer is on it.
T.AbstractButton {
    id: control
    property string symbol
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: 30
    implicitHeight: 28
    Accessible.name: QuickTip.text
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true

    background: Rectangle {
        radius: 7
        color: control.hovered || control.visualFocus ? Theme.hover : "transparent"
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            name: control.symbol
            color: Theme.textSecondary
        }
    }
}
