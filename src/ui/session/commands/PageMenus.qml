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
        onClicked: {
            menus.commands.share.refresh()
            shareMenu.wanted = true
            shareMenu.item.popup(shareFace, shareFace.width - shareMenu.item.implicitWidth, shareFace.height + 2)
        }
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
        onClicked: {
            menus.commands.more.refresh()
            languageMenu.wanted = true
            moreMenu.wanted = true
            moreMenu.item.popup(moreFace, moreFace.width - moreMenu.item.implicitWidth, moreFace.height + 2)
        }
    }

    // The menus, each made when it first opens (the page opens without their lines); the
    // languages before the more menu that holds them as a submenu, which goes first (the
    // submenu taken apart before its menu is reached gone). Not in the row: no room.
    OnFirstUse {
        id: shareMenu
        visible: false
        file: Qt.resolvedUrl("RowsMenu.qml")
        properties: ({ objectName: "session.shareMenu.menu", rows: menus.commands.share.rows })
    }
    OnFirstUse {
        id: moreMenu
        visible: false
        file: Qt.resolvedUrl("RowsMenu.qml")
        properties: ({ objectName: "session.moreMenu.menu", rows: menus.commands.more.rows,
                       submenus: { "retranscribe": languageMenu.item } })
    }
    OnFirstUse {
        id: languageMenu
        visible: false
        file: Qt.resolvedUrl("RowsMenu.qml")
        properties: ({ objectName: "session.languageMenu", rows: menus.commands.more.languages })
    }
    Connections {
        target: shareMenu.item
        function onPicked(key) { menus.commands.share.trigger(key) }
    }
    Connections {
        target: moreMenu.item
        function onPicked(key) { menus.commands.more.trigger(key) }
    }
    Connections {
        target: languageMenu.item
        function onPicked(key) { menus.commands.more.chooseLanguage(key) }
    }
}
