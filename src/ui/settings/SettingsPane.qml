import QtQuick
import QtQuick.Controls
import Orlatch.Kit
import Orlatch.Settings

// The settings route over its view model `pane`: the bar of tabs, and below it
// the shown page scrolling in a centred column.
Item {
    id: root
    objectName: "settings"
    required property var pane

    // The column's width: 640 up to a 1000 wide page area, growing to 832 at 1800.
    PageColumn { id: column; width: root.width; base: 640; grow: 1.3; visible: false }
    readonly property real columnWidth: Math.min(root.width, column.columnWidth)

    Rectangle {
        id: bar
        objectName: "settings.tabs"
        width: root.width
        height: tabs.implicitHeight + 24
        color: Theme.alpha(Theme.sidebar, 0.6)
        Accessible.role: Accessible.PageTabList
        Row {
            id: tabs
            anchors.horizontalCenter: parent.horizontalCenter
            y: 14
            spacing: 4
            Repeater {
                model: root.pane.tabs
                SettingsTab {
                    required property var modelData
                    objectName: "settings.tab." + modelData.page
                    title: modelData.title
                    symbol: modelData.symbol
                    shown: root.pane.page === modelData.page
                    onClicked: root.pane.showPage(modelData.page)
                }
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.line }
    }

    Flickable {
        id: scroller
        objectName: "settings.scroll"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        clip: true
        contentWidth: width
        contentHeight: content.y + content.height + Theme.space.xl
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        Item {
            id: content
            x: (scroller.width - root.columnWidth) / 2 + Theme.space.xl
            y: Theme.space.xl + column.topInset(root.height)
            width: Math.max(0, root.columnWidth - 2 * Theme.space.xl)
            height: body.item ? body.item.height : 0

            Loader {
                id: body
                objectName: "settings.page"
                width: parent.width
            }
        }
    }

    // The licence notices, over the pane while the about page asks for them.
    Loader {
        objectName: "settings.noticesSlot"
        anchors.fill: parent
        active: root.pane.notices !== null
        sourceComponent: NoticesSheetView { sheet: root.pane.notices }
    }

    // A new page gets its own view, made with its own view model.
    function load() {
        body.source = ""
        scroller.contentY = 0
        if (root.pane.pageView.toString() !== "")
            body.setSource(root.pane.pageView, { page: root.pane.pageModel })
    }
    Connections {
        target: root.pane
        function onPageChanged() { root.load() }
    }
    Component.onCompleted: load()
}
