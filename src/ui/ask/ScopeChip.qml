import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A chip of the question area: a scope (a capsule, filled in ink while chosen)
// or, with `suggestion`, a suggested question (an outlined capsule).
T.AbstractButton {
    id: chip
    property bool suggestion: false

    checkable: false
    focusPolicy: Qt.TabFocus
    PressKeys.enabled: true
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    // A long series name is cut at the end inside its row, never past the page's edge.
    property real maximumWidth: parent ? parent.width : Infinity
    implicitWidth: Math.min(label.implicitWidth + leftPadding + rightPadding, maximumWidth)
    implicitHeight: 26
    Accessible.role: suggestion ? Accessible.Button : Accessible.RadioButton
    Accessible.checkable: !suggestion
    Accessible.checked: checked
    Accessible.name: text

    contentItem: Text {
        id: label
        text: chip.text
        textFormat: Text.PlainText
        font: Theme.system(12.5, chip.checked ? Theme.Medium : Theme.Regular)
        color: chip.checked ? Theme.background : Theme.textSecondary
        maximumLineCount: 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: chip.checked ? Theme.ink : chip.suggestion ? (chip.hovered ? Theme.hover : "transparent")
                                                          : (chip.hovered ? Theme.hover : Theme.track)
        border.width: chip.visualFocus ? 2 : chip.suggestion ? 1 : 0
        border.color: chip.visualFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
    }
}
