import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu whose items, the titles of its submenus among them, are plain text.
// Put PlainMenuItem in it; a submenu inside is a PlainMenu too. A menu taller than
// the window scrolls the line the keys reach into view.
Menu {
    id: menu
    delegate: PlainMenuItem {}
    onCurrentIndexChanged: {
        if (currentIndex >= 0 && contentItem && contentItem.positionViewAtIndex)
            contentItem.positionViewAtIndex(currentIndex, ListView.Contain)
    }
}
