import QtQuick
import QtQuick.Controls
import Orlatch.Kit
import Orlatch.Settings

// The licence notices over the pane, over its NoticesSheet `sheet`: the title,
// the text in selectable blocks that scroll, and "完成" (also Return and Escape).
Popup {
    id: popup
    objectName: "notices"
    required property var sheet

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(620, (parent ? parent.width : 620) - 2 * Theme.space.l)
    height: Math.min(520, (parent ? parent.height : 520) - 2 * Theme.space.l)
    modal: true
    visible: true
    closePolicy: Popup.NoAutoClose
    padding: Theme.space.l
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: done.forceActiveFocus(Qt.TabFocusReason)
    // The sheet's keys wait while a text field has the keyboard or an input method composes.
    readonly property var focused: contentItem ? contentItem.Window.activeFocusItem : null
    readonly property bool keysFree: !focused || (!focused.inputMethodComposing &&
                                                  !(focused.cursorPosition !== undefined && !focused.readOnly))
    Shortcut { sequence: "Escape"; enabled: popup.visible && popup.keysFree; onActivated: popup.sheet.dismiss() }
    // "完成" is the sheet's default: Return closes it wherever the keyboard is in it.
    Shortcut { sequences: ["Return", "Enter"]; enabled: popup.visible && popup.keysFree; onActivated: popup.sheet.dismiss() }

    contentItem: Column {
        spacing: Theme.space.m
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Text {
            id: title
            text: qsTr("开源许可")
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
        }
        ListView {
            id: blocks
            objectName: "notices.text"
            width: parent.width
            height: parent.height - title.height - buttons.height - 2 * parent.spacing
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: popup.sheet.blocks
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            Accessible.role: Accessible.Document
            Accessible.name: title.text
            delegate: TextEdit {
                required property string blockText
                width: ListView.view.width - 12
                text: blockText
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: true
                // The text takes Return for itself, even read-only: the sheet's default still closes it.
                Keys.onReturnPressed: popup.sheet.dismiss()
                Keys.onEnterPressed: popup.sheet.dismiss()
                wrapMode: TextEdit.Wrap
                font: Theme.monospace(11.5)
                color: Theme.textSecondary
                selectionColor: Theme.selection
                selectedTextColor: Theme.ink
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            KestButton {
                id: done
                objectName: "notices.done"
                kind: "secondary"
                text: qsTr("完成")
                onClicked: popup.sheet.dismiss()
            }
        }
    }
}
