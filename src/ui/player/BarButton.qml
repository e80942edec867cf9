import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A button of the player window's controls bar: a white symbol in a 30 × 30 square.
T.AbstractButton {
    id: control
    property string symbol
    property real symbolSize: 13
    property string tip
    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    QuickTip.text: tip
    Accessible.role: Accessible.Button
    Accessible.name: tip
    PressKeys.enabled: true

    background: Rectangle {
        radius: 6
        color: control.hovered || control.down ? Theme.alpha(Theme.onVideo, 0.14) : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.8)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: control.symbolSize
            height: control.symbolSize
            name: control.symbol
            color: Theme.onVideo
        }
    }
}
