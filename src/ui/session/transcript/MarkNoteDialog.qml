import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// "修改标记的笔记": the note of one mark.
Popup {
    id: dialog
    required property var tab

    objectName: "transcript.markNoteDialog"
    modal: true
    visible: tab.markNoteOpen
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 380
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: field.forceActiveFocus()
    onClosed: dialog.tab.closeMarkNote()

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Text {
            text: qsTr("修改标记的笔记")
            textFormat: Text.PlainText
            font: Theme.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            text: dialog.tab.markNoteMessage
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
        }
        TextField {
            id: field
            objectName: "transcript.markNoteField"
            Layout.fillWidth: true
            text: dialog.tab.markNote
            placeholderText: qsTr("这里为什么重要")
            font: Theme.body
            Accessible.name: qsTr("笔记")
            onTextEdited: dialog.tab.markNote = text
            Keys.onReturnPressed: (event) => dialog.submit(event)
            Keys.onEnterPressed: (event) => dialog.submit(event)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space.s
            Item { Layout.fillWidth: true }
            KestButton { text: qsTr("取消"); onClicked: dialog.tab.closeMarkNote() }
            KestButton {
                objectName: "transcript.markNoteSave"
                kind: "primary"
                text: qsTr("保存")
                onClicked: dialog.tab.saveMarkNote()
            }
        }
    }

    function submit(event) {
        if (field.inputMethodComposing)
            return
        dialog.tab.saveMarkNote()
    }
}
