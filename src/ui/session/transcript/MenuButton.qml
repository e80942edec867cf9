import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// A menu shown as a small plain button without an indicator: the face is its
// text (12 px medium, 24 high, on the fill colour); click, Space or Return opens it.
T.AbstractButton {
    id: button
    default property alias items: menu.contentData
    property alias menu: menu
    signal aboutToShow()

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: face.implicitWidth + 24
    implicitHeight: 24
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: text
    Accessible.description: QuickTip.text
    opacity: enabled ? (down ? 0.75 : 1) : 0.4
    onClicked: open()
    PressKeys.enabled: true

    function open() {
        button.aboutToShow()
        menu.popup(button, 0, button.height + 2)
    }

    contentItem: Item {}
    background: Rectangle {
        radius: Theme.radius.small
        color: button.hovered || menu.visible ? Theme.hover : Theme.fill
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    Text {
        id: face
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font: Theme.system(12, Font.Medium)
        color: Theme.label
    }
    PlainMenu { id: menu; objectName: button.objectName + ".menu" }
}
