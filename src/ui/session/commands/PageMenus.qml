import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// The top bar's two menus: share and export (with the shared badge on its face)
// and the more menu with its language submenu nested in it. Each opens with Space
// or Return as with the pointer.
Row {
    id: menus
    required property var commands
    spacing: 2

    ToolbarIcon {
        id: shareFace
        objectName: "session.shareMenu"
        symbol: "square.and.arrow.up"
        QuickTip.text: qsTr("复制、导出和分享")
        Accessible.role: Accessible.ButtonMenu
        onClicked: { menus.commands.share.refresh(); shareMenu.popup(shareFace, shareFace.width - shareMenu.implicitWidth, shareFace.height + 2) }
        Rectangle {
            objectName: "session.shareBadge"
            visible: menus.commands.share.shared
            width: 6
            height: 6
            radius: 3
            color: Theme.brandDeep
            x: parent.width - width - 5
            y: 5
        }
    }
    ToolbarIcon {
        id: moreFace
        objectName: "session.moreMenu"
        symbol: "ellipsis"
        QuickTip.text: qsTr("更多操作")
        Accessible.role: Accessible.ButtonMenu
        onClicked: { menus.commands.more.refresh(); moreMenu.popup(moreFace, moreFace.width - moreMenu.implicitWidth, moreFace.height + 2) }
    }

    RowsMenu {
        id: shareMenu
        objectName: "session.shareMenu.menu"
        rows: menus.commands.share.rows
        onPicked: (key) => menus.commands.share.trigger(key)
    }
    RowsMenu {
        id: moreMenu
        objectName: "session.moreMenu.menu"
        rows: menus.commands.more.rows
        submenus: ({ "retranscribe": languageMenu })
        onPicked: (key) => menus.commands.more.trigger(key)
    }
    RowsMenu {
        id: languageMenu
        objectName: "session.languageMenu"
        rows: menus.commands.more.languages
        onPicked: (key) => menus.commands.more.chooseLanguage(key)
    }
}
