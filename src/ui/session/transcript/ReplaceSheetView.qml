import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// "批量替换": the misheard writings and the correct one, whether to keep the fix
// for every later recording, what it would change, and the warning when a
// misheard writing is an ordinary word. Return presses "全部替换".
Popup {
    id: sheet
    required property var sheetModel

    objectName: "transcript.replaceSheet"
    modal: true
    visible: sheetModel.open
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 420
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: findField.forceActiveFocus()
    onClosed: sheet.sheetModel.cancel()

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Text {
            text: qsTr("批量替换")
            textFormat: Text.PlainText
            font: Theme.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("改的是校对后的转写稿、总结、标题和已导出过的网页报告内容；原始识别结果保留不动。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textSecondary
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 8
            rowSpacing: 8
            Text { text: qsTr("查找"); textFormat: Text.PlainText; font: Theme.body; color: Theme.label }
            TextField {
                id: findField
                objectName: "transcript.replaceFind"
                Layout.fillWidth: true
                text: sheet.sheetModel.find
                placeholderText: qsTr("识别错的写法，几种用顿号隔开：Walfer、Walefer")
                font: Theme.body
                Accessible.name: qsTr("查找")
                onTextEdited: sheet.sheetModel.find = text
                Keys.onReturnPressed: (event) => sheet.submit(event, findField)
                Keys.onEnterPressed: (event) => sheet.submit(event, findField)
            }
            Text { text: qsTr("替换为"); textFormat: Text.PlainText; font: Theme.body; color: Theme.label }
            TextField {
                id: replacementField
                objectName: "transcript.replaceWith"
                Layout.fillWidth: true
                text: sheet.sheetModel.replacement
                placeholderText: qsTr("正确写法，如 ChatGPT")
                font: Theme.body
                Accessible.name: qsTr("替换为")
                onTextEdited: sheet.sheetModel.replacement = text
                Keys.onReturnPressed: (event) => sheet.submit(event, replacementField)
                Keys.onEnterPressed: (event) => sheet.submit(event, replacementField)
            }
        }
        // A switch of the kit beside its sentence, which also names it.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            BrandSwitch {
                id: rememberBox
                objectName: "transcript.replaceRemember"
                small: true
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                text: sheet.sheetModel.rememberText
                checked: sheet.sheetModel.remember
                onToggled: sheet.sheetModel.remember = checked
            }
            Text {
                Layout.fillWidth: true
                text: sheet.sheetModel.rememberText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.label
            }
        }
        Text {
            objectName: "transcript.replaceWarning"
            visible: sheet.sheetModel.warning.length > 0
            Layout.fillWidth: true
            text: sheet.sheetModel.warning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.brandText
        }
        // A switch of the kit beside its sentence, which also names it.
        RowLayout {
            Layout.fillWidth: true
            visible: !sheet.sheetModel.remember
            spacing: 8
            BrandSwitch {
                id: vocabularyBox
                objectName: "transcript.replaceVocabulary"
                small: true
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                text: sheet.sheetModel.vocabularyText
                checked: sheet.sheetModel.addToVocabulary
                onToggled: sheet.sheetModel.addToVocabulary = checked
            }
            Text {
                Layout.fillWidth: true
                text: sheet.sheetModel.vocabularyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.label
            }
        }
        Text {
            objectName: "transcript.replaceResult"
            Layout.fillWidth: true
            text: sheet.sheetModel.result
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: sheet.sheetModel.found ? Theme.brandText : Theme.textSecondary
        }
        Text {
            objectName: "transcript.replaceError"
            visible: sheet.sheetModel.error.length > 0
            Layout.fillWidth: true
            text: sheet.sheetModel.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.danger
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space.s
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "transcript.replaceCancel"
                text: qsTr("取消")
                onClicked: sheet.sheetModel.cancel()
            }
            KestButton {
                objectName: "transcript.replaceAll"
                kind: "primary"
                text: qsTr("全部替换")
                enabled: sheet.sheetModel.canReplace
                onClicked: sheet.sheetModel.replaceAll()
            }
        }
    }

    // Return presses the default button, except while an input method is still composing.
    function submit(event, field) {
        if (field.inputMethodComposing)
            return
        sheet.sheetModel.replaceAll()
    }
}
