import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// The transcript tab as the page shows it: one list that scrolls the page's head
// (when the page hands it over), the tab's head and the rows of the transcript,
// with the find bar pinned over it while searching, the back-to-playing button,
// the undo bar and the tab's dialogs.
Item {
    id: view
    required property var tab
    // The page's own head and notices, scrolled with the transcript; none for the tab alone.
    property Component pageHeader: null
    // Room kept free on the right for the page's video panel.
    property real videoRoom: 0
    // Room under the last row, where the page's bottom bar floats.
    property real bottomRoom: 110
    readonly property real outer: Math.min(column.columnWidth, width - videoRoom)
    readonly property real columnWidth: Math.max(0, outer - 48)
    readonly property real columnX: Math.max(0, (width - videoRoom - outer) / 2) + 24

    objectName: "transcriptTab"

    PageColumn { id: column; visible: false; width: view.width; base: 760; grow: 1.18 }

    TranscriptList {
        id: list
        anchors.fill: parent
        tab: view.tab
        columnX: view.columnX
        columnWidth: view.columnWidth

        footer: Item { width: 1; height: view.bottomRoom }
        header: Column {
            id: headerColumn
            width: list.width
            // Grown or shrunk (the page's head and notices come and go) while its top was in
            // view: its top stays in view. Not while the list is still making it (it is not yet
            // the list's header): positioning the list then would make the header a second time.
            property real lastHeight: 0
            onHeightChanged: {
                if (list.headerItem === headerColumn && list.contentY <= -lastHeight + 1)
                    list.positionViewAtBeginning()
                lastHeight = height
            }
            Loader {
                x: view.columnX
                width: view.columnWidth
                active: view.pageHeader !== null
                sourceComponent: view.pageHeader
            }
            // The find bar's place in the page; the bar itself stays pinned once scrolled past.
            Item {
                id: findSlot
                objectName: "transcript.findSlot"
                width: parent.width
                height: view.tab.findBar.open ? findBar.implicitHeight : 0
                onYChanged: findBar.slotY = y
                Component.onCompleted: findBar.slotY = y
            }
            Item { width: 1; height: 16 }
            TranscriptHead {
                x: view.columnX
                width: view.columnWidth
                tab: view.tab
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "transcript.empty"
                visible: view.tab.empty
                x: view.columnX
                width: view.columnWidth
                topPadding: 16
                text: qsTr("没有转写出文字。")
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.textSecondary
            }
            Rectangle {
                visible: !view.tab.empty
                x: view.columnX
                width: view.columnWidth
                height: 1
                color: Theme.lineSoft
            }
        }
    }

    FindBar {
        id: findBar
        property real slotY: 0
        visible: view.tab.findBar.open && view.tab.tabShown
        find: view.tab.findBar
        x: view.columnX - 24
        width: view.columnWidth + 48
        y: list.headerItem ? Math.max(0, list.headerItem.y + slotY - list.contentY) : 0
        z: 2
    }

    BackToPlaying {
        tab: view.tab
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Theme.space.xl + view.videoRoom
        anchors.bottomMargin: Theme.space.xl
        z: 2
    }
    UndoBar {
        editing: view.tab.editing
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 76
        z: 2
    }

    RenameDialog { toolbar: view.tab.toolbar }
    MarkNoteDialog { tab: view.tab }
    ReplaceSheetView { sheetModel: view.tab.replaceSheet }
}
