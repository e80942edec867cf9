import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The add and edit sheet's content over its view model `editor`: the correct
// spelling, the misheard spellings and what saving will do. "保存" is the
// default button: Return presses it while it is enabled.
Item {
    id: sheet
    required property var editor

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12

        Text {
            objectName: "editor.title"
            text: sheet.editor.title
            textFormat: Text.PlainText
            font: Theme.system(15, Theme.Semibold)
            color: Theme.label
        }
        GridLayout {
            columns: 2
            columnSpacing: 8
            rowSpacing: 8
            Layout.fillWidth: true
            Text {
                text: qsTr("正确写法")
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.label
            }
            TextField {
                id: termField
                objectName: "editor.term"
                Layout.fillWidth: true
                placeholderText: qsTr("如 ChatGPT")
                Accessible.name: qsTr("正确写法")
                text: sheet.editor.term
                font: Theme.body
                color: Theme.label
                placeholderTextColor: Theme.textFaint
                background: Rectangle { radius: Theme.radius.small; color: Theme.background; border.color: Theme.line }
                focus: true
                onTextEdited: sheet.editor.term = text
                Keys.onReturnPressed: sheet.editor.save()
                Keys.onEnterPressed: sheet.editor.save()
            }
            Text {
                text: qsTr("常被认错成")
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.label
            }
            TextField {
                objectName: "editor.wrongs"
                Layout.fillWidth: true
                placeholderText: qsTr("可不填；几种用顿号隔开：Walfer、Wafo")
                Accessible.name: qsTr("常被认错成")
                text: sheet.editor.wrongs
                font: Theme.body
                color: Theme.label
                placeholderTextColor: Theme.textFaint
                background: Rectangle { radius: Theme.radius.small; color: Theme.background; border.color: Theme.line }
                onTextEdited: sheet.editor.wrongs = text
                Keys.onReturnPressed: sheet.editor.save()
                Keys.onEnterPressed: sheet.editor.save()
            }
        }
        Text {
            objectName: "editor.explanation"
            Layout.fillWidth: true
            text: sheet.editor.explanation
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.secondaryLabel
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "editor.refusal"
            Layout.fillWidth: true
            visible: sheet.editor.refusal.length > 0
            text: sheet.editor.refusal
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.danger
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "editor.cancel"
                text: qsTr("取消")
                kind: "secondary"
                onClicked: sheet.editor.cancel()
            }
            KestButton {
                objectName: "editor.save"
                text: qsTr("保存")
                kind: "primary"
                enabled: sheet.editor.canSave
                onClicked: sheet.editor.save()
            }
        }
    }
}
