import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A settings text field: no border, the text at the right end, at most 320 wide.
// A thin line shows where the keyboard is.
TextField {
    id: field
    property string label

    implicitWidth: 320
    horizontalAlignment: TextInput.AlignRight
    font: Theme.body
    color: Theme.ink
    placeholderTextColor: Theme.textFaint
    selectByMouse: true
    leftPadding: 6
    rightPadding: 6
    topPadding: 4
    bottomPadding: 4
    Accessible.name: label
    background: Rectangle {
        radius: 4
        color: field.activeFocus ? Theme.alpha(Theme.track, 0.8) : "transparent"
        border.width: field.activeFocus ? 1 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
}
