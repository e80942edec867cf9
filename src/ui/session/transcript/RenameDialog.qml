import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// "给说话人改名": the name for this recording; an empty one brings back "说话人 N".
Popup {
    id: dialog
    required property var toolbar

    objectName: "transcript.renameDialog"
    modal: true
    visible: toolbar.renaming
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 380
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: field.forceActiveFocus()
    onClosed: dialog.toolbar.cancelRename()

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Text {
            text: qsTr("给说话人改名")
            textFormat: Text.PlainText
            font: Theme.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("这条录音里这个人说的每一段都会改；留空就恢复成「说话人 N」。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textSecondary
        }
        TextField {
            id: field
            objectName: "transcript.renameField"
            Layout.fillWidth: true
            text: dialog.toolbar.speakerName
            placeholderText: qsTr("名字，比如 张三 或 主持人")
            font: Theme.body
            Accessible.name: qsTr("名字")
            onTextEdited: dialog.toolbar.speakerName = text
            // Return saves, except while an input method is still composing.
            Keys.onReturnPressed: (event) => dialog.submit(event)
            Keys.onEnterPressed: (event) => dialog.submit(event)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space.s
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "transcript.renameCancel"
                text: qsTr("取消")
                onClicked: dialog.toolbar.cancelRename()
            }
            KestButton {
                objectName: "transcript.renameSave"
                kind: "primary"
                text: qsTr("保存")
                onClicked: dialog.toolbar.saveRename()
            }
        }
    }

    function submit(event) {
        if (field.inputMethodComposing)
            return
        dialog.toolbar.saveRename()
    }
}
