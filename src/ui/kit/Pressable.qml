import QtQuick
import Orlatch.Kit

// What makes a drawn row, card or mark a control: fill it with a Pressable and
// answer `activated()`. The pointer presses it (`containsMouse` for its hover
// look); Tab reaches it, Space and Return press it; with `hasMenu`, a right
// click, the Menu key or Shift+F10 asks for its menu (`menuRequested()`); its
// focus shows as a ring around it; screen readers get its `name`, `role` and,
// for `checkable` ones (a section's header among them: checked while open),
// whether it is `checked`.
MouseArea {
    id: area
    property string name
    property string description: ""
    property int role: Accessible.Button
    property bool checkable: false
    property bool checked: false
    property bool hasMenu: false
    property real ringRadius: 6
    property real ringInset: 0  // negative draws the ring outside the control
    signal activated()
    signal menuRequested()

    hoverEnabled: true
    acceptedButtons: hasMenu ? Qt.LeftButton | Qt.RightButton : Qt.LeftButton
    activeFocusOnTab: enabled && visible
    cursorShape: Qt.PointingHandCursor

    Accessible.role: role
    Accessible.name: name
    Accessible.description: description
    Accessible.focusable: true
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: area.activated()
    Accessible.onToggleAction: area.activated()

    onClicked: (mouse) => mouse.button === Qt.RightButton ? area.menuRequested() : area.activated()
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true
    PressKeys.onPressed: area.activated()
    Keys.onPressed: (event) => {
        const menu = area.hasMenu && (event.key === Qt.Key_Menu
                                      || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
        if (!menu)
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            area.menuRequested()
    }

    Rectangle {
        objectName: "pressable.ring"
        anchors.fill: parent
        anchors.margins: area.ringInset
        z: 1
        visible: area.activeFocus
        radius: area.ringRadius
        color: "transparent"
        border.width: 2
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
}
