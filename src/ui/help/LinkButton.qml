import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A plain text button in the brand's text colour.
T.AbstractButton {
    id: control
    signal activated()
    property real size: 13
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 4
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    onClicked: activated()
    PressKeys.enabled: true

    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: Theme.system(control.size)
        color: Theme.brandText
        verticalAlignment: Text.AlignVCenter
    }
    // Hover and keyboard focus underline it.
    background: Item {
        Rectangle {
            visible: control.hovered || control.visualFocus
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.brandText
        }
    }
}
