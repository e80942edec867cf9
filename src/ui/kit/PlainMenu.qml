import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu whose items, the titles of its submenus among them, are plain text.
// Put PlainMenuItem in it; a submenu inside is a PlainMenu too.
Menu {
    delegate: PlainMenuItem {}
}
