import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Settings

// The sheet in which one template is written, over its TemplateEditor `editor`.
// Return saves from the name field, never while an input method composes; in the
// instruction it starts a new line. Escape closes it, from the fields too, unless an
// input method composes; with changes written it asks before they go.
Popup {
    id: sheet
    objectName: "templateEditor"
    required property var editor

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 560) - 2 * Theme.space.l)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 2 * Theme.space.l)
    modal: true
    visible: true
    closePolicy: Popup.NoAutoClose
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: nameField.forceActiveFocus(Qt.TabFocusReason)
    // Escape is the input method's while it composes (it ends the composition there).
    readonly property var focused: contentItem ? contentItem.Window.activeFocusItem : null
    readonly property bool composing: !!focused && !!focused.inputMethodComposing
    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible && !sheet.composing && !sheet.editor.asking
        onActivated: sheet.editor.requestClose()
    }

    ConfirmDialog {
        objectName: "templateEditor.discard"
        visible: sheet.editor.asking
        title: qsTr("放弃对这个模板的修改？")
        message: qsTr("关掉之后，刚写的内容不会保存。")
        buttons: [qsTr("继续编辑"), qsTr("放弃修改")]
        kinds: ["primary", "danger"]
        onAnswered: (index) => sheet.editor.answerClose(index === 1)
    }

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.editor.title

        Text {
            objectName: "templateEditor.title"
            text: sheet.editor.title
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.ink
        }
        TextField {
            id: nameField
            objectName: "templateEditor.name"
            Layout.fillWidth: true
            text: sheet.editor.name
            placeholderText: qsTr("模板名称，如「投资笔记」")
            font: Theme.body
            color: Theme.ink
            placeholderTextColor: Theme.textFaint
            leftPadding: 8
            rightPadding: 8
            topPadding: 5
            bottomPadding: 5
            selectByMouse: true
            Accessible.name: qsTr("模板名称")
            onTextEdited: sheet.editor.name = text
            Keys.onReturnPressed: (event) => { event.accepted = true; if (!nameField.inputMethodComposing) sheet.editor.save() }
            Keys.onEnterPressed: (event) => { event.accepted = true; if (!nameField.inputMethodComposing) sheet.editor.save() }
            background: Rectangle {
                radius: Theme.radius.small
                color: Theme.background
                border.width: nameField.activeFocus ? 2 : 1
                border.color: nameField.activeFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("要什么样的总结：列出小节（## 小节名）和每节写什么。")
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.secondaryLabel
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 280
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            radius: Theme.radius.small
            color: Theme.background
            border.width: instruction.activeFocus ? 2 : 1
            border.color: instruction.activeFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
            ScrollView {
                anchors.fill: parent
                anchors.margins: 2
                TextArea {
                    id: instruction
                    objectName: "templateEditor.instruction"
                    text: sheet.editor.instruction
                    textFormat: TextEdit.PlainText
                    font: Theme.system(12)
                    color: Theme.ink
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    background: null
                    Accessible.name: qsTr("模板内容")
                    onTextChanged: if (text !== sheet.editor.instruction) sheet.editor.instruction = text
                    // Tab goes on to the buttons; typed tabs have no place in an instruction.
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: cancelButton
                }
            }
        }
        Text {
            objectName: "templateEditor.error"
            visible: text.length > 0
            Layout.fillWidth: true
            text: sheet.editor.error
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.danger
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space.s
            Item { Layout.fillWidth: true }
            KestButton {
                id: cancelButton
                objectName: "templateEditor.cancel"
                kind: "secondary"
                text: qsTr("取消")
                onClicked: sheet.editor.cancel()
            }
            KestButton {
                objectName: "templateEditor.save"
                kind: "primary"
                text: qsTr("保存")
                enabled: sheet.editor.canSave
                onClicked: sheet.editor.save()
            }
        }
    }
}
