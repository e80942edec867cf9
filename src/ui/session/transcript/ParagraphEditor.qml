import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The paragraph open for editing, in place of its text: the field (Return saves,
// Esc cancels, Tab goes on to the actions) and the actions under it. A change that
// could not be stored shows why and leaves the text as typed.
ColumnLayout {
    id: editor
    required property var editing
    spacing: 8

    Component.onCompleted: field.forceActiveFocus()

    TextArea {
        id: field
        objectName: "transcript.editor.field"
        Layout.fillWidth: true
        text: editor.editing.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: Theme.system(15)
        color: Theme.label
        selectionColor: Theme.selection
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        Accessible.name: qsTr("这段的文字")
        background: Rectangle {
            radius: 8
            color: Theme.surface
            border.width: 1.5
            border.color: Theme.alpha(Theme.brandDeep, 0.7)
        }
        onTextChanged: if (text !== editor.editing.text) editor.editing.text = text
        // Return saves, except while an input method is still composing; Shift+Return breaks the line.
        Keys.onReturnPressed: (event) => editor.submit(event)
        Keys.onEnterPressed: (event) => editor.submit(event)
        Keys.onEscapePressed: editor.editing.cancel()
        // Tab moves on to the editor's buttons, as everywhere else on the page.
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }
    Text {
        objectName: "transcript.editor.error"
        visible: editor.editing.error.length > 0
        Layout.fillWidth: true
        text: editor.editing.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.danger
    }
    // The actions fit the paragraph's column: the keys' hint goes first when it is narrow,
    // then Cancel and Save take a line of their own under the others.
    Item {
        id: actions
        Layout.fillWidth: true
        readonly property real gap: 16
        readonly property bool oneLine: changes.implicitWidth + gap + ending.implicitWidth <= width
        readonly property bool hintShown: changes.implicitWidth + gap + hint.implicitWidth + 6 + ending.implicitWidth <= width
        implicitHeight: oneLine ? Math.max(changes.implicitHeight, ending.implicitHeight)
                                : changes.implicitHeight + 6 + ending.implicitHeight
        Row {
            id: changes
            spacing: 6
            KestButton {
                objectName: "transcript.editor.merge"
                visible: editor.editing.canMergeNext
                size: "small"
                text: qsTr("和下一段合并")
                QuickTip.text: qsTr("把下一段接到这一段后面")
                onClicked: editor.editing.mergeNext()
            }
            KestButton {
                objectName: "transcript.editor.delete"
                size: "small"
                text: qsTr("删除这段")
                onClicked: editor.editing.deleteParagraph()
            }
            KestButton {
                objectName: "transcript.editor.restore"
                visible: editor.editing.edited
                size: "small"
                text: qsTr("恢复原文")
                QuickTip.text: qsTr("去掉手动的修改，回到转写稿原来的文字")
                onClicked: editor.editing.restore()
            }
        }
        Text {
            id: hint
            visible: actions.hintShown
            anchors.right: ending.left
            anchors.rightMargin: 6
            anchors.verticalCenter: ending.verticalCenter
            text: qsTr("回车保存 · Esc 取消")
            textFormat: Text.PlainText
            font: Theme.system(11.5)
            color: Theme.textFaint
            maximumLineCount: 1
        }
        Row {
            id: ending
            objectName: "transcript.editor.ending"
            anchors.right: parent.right
            y: actions.oneLine ? 0 : changes.implicitHeight + 6
            spacing: 6
            KestButton {
                objectName: "transcript.editor.cancel"
                size: "small"
                text: qsTr("取消")
                onClicked: editor.editing.cancel()
            }
            KestButton {
                objectName: "transcript.editor.save"
                kind: "primary"
                size: "small"
                text: qsTr("保存")
                onClicked: editor.editing.save()
            }
        }
    }

    function submit(event) {
        // The input method's Return, which ends its composing, is its own.
        if (field.inputMethodComposing)
            return
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false
            return
        }
        editor.editing.save()
    }
}
