import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A full-width list row that lights up under the pointer and while pressed.
// Its label is `text`, or a `contentItem` of the caller's.
T.AbstractButton {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(30, implicitContentHeight)
    font: Theme.body
    Accessible.name: text
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true

    contentItem: Text {
        text: Names.alone(control.text)
        textFormat: Text.PlainText
        font: control.font
        color: Theme.ink
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 6
        color: control.hovered || control.down || control.visualFocus ? Theme.hover : "transparent"
    }
}
