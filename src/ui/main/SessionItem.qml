import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One recording: title, meta line with its state, then its job's progress,
// the search excerpt or the one-line summary. Tab (or, in the sidebar's list,
// the list's arrows) reaches it, Space and Return open it, the Menu key opens
// its menu. Dragged out, it is its note as a Markdown file: as the pointer
// starts to move, `dragWanted` asks for the file, which `dragFile` brings.
Rectangle {
    id: row
    required property var entry
    property bool inList: false
    // The file of the drag, once written; empty before, and when none could be made.
    property url dragFile
    readonly property bool dragging: row.Drag.active
    signal clicked()
    signal menuRequested()
    signal dragWanted()

    // The drag is started from the pointer's own move, never from a queued call: a
    // system drag runs a loop of its own, and one begun inside the delivery of posted
    // events would hold back every queued call (the sound's levels, the live text)
    // until the drop.
    function startDrag() {
        if (!dragger.active || row.Drag.active || row.dragFile.toString() === "")
            return
        row.Drag.mimeData = { "text/uri-list": row.dragFile.toString() + "\r\n" }
        row.Drag.active = true  // returns at the drop; its loop keeps the timers and queued calls going
        row.Drag.active = false
        row.dragFile = ""
    }

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.proposedAction: Qt.CopyAction

    objectName: "sidebar.session." + entry.id
    implicitHeight: column.implicitHeight + 14
    radius: 8
    color: entry.selected ? Theme.selection : area.containsMouse ? Theme.hover : "transparent"
    // Where a menu asked for with the keyboard opens.
    readonly property Item menuAnchor: column
    readonly property bool hovered: area.containsMouse

    ColumnLayout {
        id: column
        anchors.left: row.left
        anchors.right: row.right
        anchors.verticalCenter: row.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 2
        Text {
            objectName: "sessionItem.title"
            Layout.fillWidth: true
            text: Names.alone(row.entry.title)
            textFormat: Text.PlainText
            font: Theme.system(13.5, Font.Medium)
            color: Theme.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 5
            Text {
                text: row.entry.inPerson ? "●" : "◍"
                textFormat: Text.PlainText
                font: Theme.system(8)
                color: Theme.textFaint
            }
            Text {
                text: row.entry.metaLine
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.textTertiary
            }
            Text {
                visible: row.entry.stateMark.length > 0
                text: row.entry.stateMark
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.brandText
            }
            Text {
                visible: row.entry.failed.length > 0
                text: row.entry.failed
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.danger
            }
        }
        RowLayout {
            visible: row.entry.status.length > 0
            spacing: 6
            Spinner { width: 10; height: 10 }
            Text {
                Layout.fillWidth: true
                text: row.entry.status
                textFormat: Text.PlainText
                font: Theme.system(11.5)
                color: Theme.brandText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Text {
            objectName: "sessionItem.excerpt"
            Layout.fillWidth: true
            visible: row.entry.status.length === 0 && text.length > 0
            text: row.entry.snippet.length > 0 ? row.entry.snippet : row.entry.summary
            textFormat: Text.PlainText
            font: Theme.system(12)
            color: row.entry.selected ? Theme.textSecondary : Theme.textTertiary
            wrapMode: Text.Wrap
            maximumLineCount: row.entry.snippet.length > 0 ? 2 : 1
            elide: Text.ElideRight
        }
    }
    Pressable {
        id: area
        objectName: "sessionItem.press"
        anchors.fill: parent
        name: row.entry.title
        description: row.entry.metaLine + (row.entry.stateMark.length > 0 ? " " + row.entry.stateMark : "")
        role: Accessible.ListItem
        focus: row.inList
        activeFocusOnTab: !row.inList && enabled && visible
        hasMenu: true
        ringRadius: row.radius
        onActivated: row.clicked()
        onMenuRequested: row.menuRequested()
        // Past the drag distance the press is a drag, not a click (it takes the pointer from the area).
        DragHandler {
            id: dragger
            objectName: "sessionItem.drag"
            target: null
            acceptedButtons: Qt.LeftButton
            property bool asked: false
            onActiveChanged: {
                if (active)
                    row.startDrag()
                else
                    asked = false
            }
            // The file is asked for as the pointer starts to move, before the drag distance is passed.
            onCentroidChanged: {
                if (!centroid.pressedButtons) {
                    asked = false
                    return
                }
                const dx = centroid.position.x - centroid.pressPosition.x
                const dy = centroid.position.y - centroid.pressPosition.y
                if (!asked && dx * dx + dy * dy >= 4) {
                    asked = true
                    row.dragFile = ""
                    row.dragWanted()
                }
                row.startDrag()
            }
        }
    }
}
