import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// The guide's round close button.
T.Button {
    id: control
    implicitWidth: 26
    implicitHeight: 26
    focusPolicy: Qt.TabFocus
    Accessible.name: qsTr("关闭引导")
    QuickTip.text: qsTr("关闭引导，以后可以在帮助里再打开")
    PressKeys.enabled: true

    background: Rectangle {
        radius: width / 2
        color: control.hovered ? Theme.selection : Theme.sidebar
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 11
            height: 11
            name: "xmark"
            color: Theme.textTertiary
        }
    }
}
