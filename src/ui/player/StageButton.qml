import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A round button over the picture: a white symbol on dark glass.
T.AbstractButton {
    id: control
    property string symbol
    property string tip
    implicitWidth: 26
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    QuickTip.text: tip
    Accessible.name: tip
    Accessible.role: Accessible.Button
    PressKeys.enabled: true

    background: Rectangle {
        radius: width / 2
        color: Theme.alpha(Theme.videoShade, control.hovered || control.down ? 0.6 : 0.45)
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.8)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 11
            height: 11
            name: control.symbol
            color: Theme.onVideo
        }
    }
}
