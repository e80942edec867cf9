import QtQuick
import Orlatch.Kit

// A page's window-wide key without Ctrl (Return, Space, Escape, a letter): it acts
// only while `when` holds and `WindowKeys.free` does (its page is on screen, no
// text field has the keyboard, no input method composes, no control reached with
// Tab has it). A page on its way out keeps no key, even before it is deleted.
//
//     PageKey { sequences: ["Return", "Enter"]; when: page.setup.canStart; onActivated: page.setup.start() }
Shortcut {
    id: key
    property bool when: true
    enabled: WindowKeys.free && when
    Component.onDestruction: key.enabled = false
}
