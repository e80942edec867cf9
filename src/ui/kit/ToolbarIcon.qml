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
    // Return and Enter press it as Space does.
    Keys.onReturnPressed: (event) => { event.accepted = true; if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (!event.isAutoRepeat) control.clicked() }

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
