import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu whose items, the titles of its submenus among them, are plain text.
// Put PlainMenuItem in it; a submenu inside is a PlainMenu too. A menu longer than
// the window is cut to the window's height (a cascading submenu is not fitted by the
// popup's own placing) and scrolls the line the keys reach into view. Items that need not
// be made with the window (a menu bar's menus, which a start shows only by their titles) go
// into `later`: a Component of an Item holding them, made when the menu first opens.
Menu {
    id: menu
    delegate: PlainMenuItem {}
    property Component later: null
    property Item madeLater: null
    onAboutToShow: makeLater()
    function makeLater() {
        if (!later || madeLater)
            return
        madeLater = later.createObject(menu)
        const items = []  // taken out of the holder as each is added
        for (let i = 0; i < madeLater.children.length; ++i)
            items.push(madeLater.children[i])
        for (const item of items)
            menu.addItem(item)
    }
    readonly property real room: contentItem && contentItem.Window.window ? contentItem.Window.window.height - 16 : -1
    height: room > 0 ? Math.min(implicitHeight, room) : implicitHeight
    // The menu is as tall as its lines, added up: the list's own content height guesses the
    // lines it has not laid out from those it has, so a menu cut to the window changed its
    // own height with the lines it showed.
    contentHeight: {
        let lines = 0
        for (let i = 0; i < count; ++i) {
            const line = itemAt(i)
            if (line)
                lines += line.height
        }
        const spacing = contentItem && contentItem.spacing ? contentItem.spacing : 0
        return lines + Math.max(0, count - 1) * spacing
    }
    onCurrentIndexChanged: {
        if (currentIndex >= 0 && contentItem && contentItem.positionViewAtIndex)
            contentItem.positionViewAtIndex(currentIndex, ListView.Contain)
    }
}
