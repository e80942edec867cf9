import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu whose items, the titles of its submenus among them, are plain text.
// Put PlainMenuItem in it; a submenu inside is a PlainMenu too. A menu longer than
// the window is cut to the window's height (a cascading submenu is not fitted by the
// popup's own placing) and scrolls the line the keys reach into view.
Menu {
    id: menu
    delegate: PlainMenuItem {}
    readonly property real room: contentItem && contentItem.Window.window ? contentItem.Window.window.height - 16 : -1
    height: room > 0 ? Math.min(implicitHeight, room) : implicitHeight
    onCurrentIndexChanged: {
        if (currentIndex >= 0 && contentItem && contentItem.positionViewAtIndex)
            contentItem.positionViewAtIndex(currentIndex, ListView.Contain)
    }
}
