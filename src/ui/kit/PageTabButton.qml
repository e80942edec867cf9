import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A tab of a tab bar: screen readers hear a page tab, checked and selected while
// its page shows. Qt 6.4 gives a control the role of its type and passes over
// `Accessible.role`, so a tab is a TabButton. `selected` is the caller's; a click
// only says `clicked`, and the caller shows the page (or asks first).
T.TabButton {
    property bool selected: false

    // Checked as the caller says, never turned over by a press (Qt 6.2 on: `checked`
    // leaves `checkable` as it is) nor by a sibling's check.
    checkable: false
    checked: selected
    autoExclusive: false
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.name: text
    Accessible.selected: selected
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true
}
