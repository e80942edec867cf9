import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The outline editor over the window. Escape cancels, Ctrl+S saves.
Popup {
    id: sheet
    required property var outline

    objectName: "outlineSheet"
    modal: true
    focus: true  // the sheet takes the keyboard as it opens, in its editor
    onOpened: editor.forceActiveFocus()
    visible: outline.open
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: 520
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Text {
            text: qsTr("大纲")
            textFormat: Text.PlainText
            font: Theme.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("贴上课程大纲、议程或讲者给的提纲（可以直接从网页复制）。总结会按它分章节，章节名用大纲里的说法；大纲里有但没讲到的会标出来。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textSecondary
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            radius: Theme.radius.small
            color: Theme.track
            ScrollView {
                anchors.fill: parent
                anchors.margins: Theme.space.s
                TextArea {
                    id: editor
                    objectName: "outlineSheet.editor"
                    Accessible.name: qsTr("大纲")
                    text: sheet.outline.text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Theme.body
                    color: Theme.ink
                    background: null
                    onTextChanged: if (text !== sheet.outline.text) sheet.outline.text = text
                    Keys.onEscapePressed: sheet.outline.cancel()
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space.s
            Text {
                objectName: "outlineSheet.count"
                text: sheet.outline.countLine
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.textTertiary
            }
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "outlineSheet.cancel"
                text: qsTr("取消")
                onClicked: sheet.outline.cancel()
            }
            KestButton {
                objectName: "outlineSheet.save"
                text: qsTr("保存")
                kind: "primary"
                onClicked: sheet.outline.save()
            }
        }
    }

    Shortcut { sequence: "Escape"; enabled: sheet.visible; onActivated: sheet.outline.cancel() }
    Shortcut { sequence: "Ctrl+S"; enabled: sheet.visible; onActivated: sheet.outline.save() }
}
