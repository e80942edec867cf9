import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// One choice of a set (a chip, a segment): screen readers hear a radio button,
// checked while it is `selected`. Qt 6.4 gives a control the role of its type and
// passes over `Accessible.role`, so a choice is a RadioButton. `selected` is the
// caller's; a click only says `clicked`, also on the chosen one.
T.RadioButton {
    property bool selected: false

    // Checked as the caller says, never turned over by a press (Qt 6.2 on: `checked`
    // leaves `checkable` as it is) nor by a sibling's check.
    checkable: false
    checked: selected
    autoExclusive: false
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.name: text
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true
}
