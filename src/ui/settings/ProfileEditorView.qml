import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Settings

// The form of one provider profile over a ProfileEditor (`editor`); any page may
// embed it. Nothing is stored until "保存", a test that connects or "设为使用中".
FormSection {
    id: form
    objectName: "profileEditor"
    required property var editor
    // Where the form sits without the list of profiles (a guide's step), deleting can be left out.
    property bool deletable: true

    title: form.editor.title
    footer: form.editor.footer

    FormRow {
        label: qsTr("名称")
        divider: false
        SettingsField {
            objectName: "editor.name"
            label: qsTr("名称")
            placeholderText: qsTr("名称")
            text: form.editor.name
            onTextEdited: form.editor.name = text
        }
    }
    FormRow {
        label: qsTr("接口类型")
        SegmentedChips {
            objectName: "editor.kind"
            items: form.editor.kinds
            selection: form.editor.kind
            label: function (item) { return form.editor.kindLabel(item) }
            onSelect: (item) => form.editor.kind = item
        }
    }
    FormRow {
        label: qsTr("接口地址")
        SettingsField {
            objectName: "editor.baseURL"
            label: qsTr("接口地址")
            placeholderText: "https://…/v1"
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            text: form.editor.baseURL
            onTextEdited: form.editor.baseURL = text
        }
    }
    Text {
        objectName: "editor.addressProblem"
        visible: text.length > 0
        width: parent ? parent.width : 0
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 8
        text: form.editor.addressProblem
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.danger
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
    }
    FormRow {
        label: qsTr("模型")
        SettingsField {
            objectName: "editor.model"
            label: qsTr("模型")
            placeholderText: qsTr("看服务商的文档，如 deepseek-chat")
            inputMethodHints: Qt.ImhNoAutoUppercase
            text: form.editor.model
            onTextEdited: form.editor.model = text
        }
    }
    Text {
        objectName: "editor.modelNote"
        visible: text.length > 0
        width: parent ? parent.width : 0
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 8
        text: form.editor.modelNote
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.brandText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
    }
    FormRow {
        label: "API Key"
        Row {
            spacing: 8
            SettingsField {
                id: keyField
                objectName: "editor.key"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 320 - (keyPage.visible ? keyPage.width + 8 : 0) - (clearKey.visible ? clearKey.width + 8 : 0)
                label: "API Key"
                Accessible.name: "API Key"
                Accessible.description: form.editor.keyPlace.length > 0 ? form.editor.keyPlace : form.editor.keyPlaceholder
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                placeholderText: form.editor.key.length > 0 ? "" : form.editor.keyPlaceholder
                text: form.editor.key
                onTextEdited: form.editor.key = text
                // Return in the key field does nothing.
                Keys.onReturnPressed: (event) => event.accepted = true
                Keys.onEnterPressed: (event) => event.accepted = true
            }
            KestButton {
                id: clearKey
                objectName: "editor.clearKey"
                anchors.verticalCenter: parent.verticalCenter
                visible: form.editor.keyStored && form.editor.key.length === 0 && !form.editor.keyRemoval
                kind: "text"
                size: "small"
                text: qsTr("清除")
                Accessible.name: qsTr("清除已存的 API Key")
                QuickTip.text: qsTr("保存后删掉已存的 Key")
                onClicked: form.editor.clearKey()
            }
            KestButton {
                id: keyPage
                objectName: "editor.keyPage"
                anchors.verticalCenter: parent.verticalCenter
                visible: form.editor.keyPage.length > 0
                kind: "text"
                size: "small"
                text: qsTr("获取 Key")
                Accessible.name: qsTr("获取 API Key（打开服务商的网页）")
                QuickTip.text: form.editor.keyPage
                onClicked: form.editor.openKeyPage()
            }
        }
    }
    Text {
        objectName: "editor.keyPlace"
        visible: text.length > 0 && form.editor.key.length === 0
        width: parent ? parent.width : 0
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 8
        text: form.editor.keyPlace
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.secondaryLabel
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
    }
    FormRow {
        label: qsTr("模型上下文（token）")
        SettingsField {
            objectName: "editor.contextTokens"
            label: qsTr("模型上下文（token）")
            placeholderText: "100000"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: form.editor.contextTokens
            onTextEdited: form.editor.contextTokens = text
        }
    }
    FormRow {
        label: qsTr("总结时深度思考")
        BrandSwitch {
            objectName: "editor.deepThinking"
            text: qsTr("总结时深度思考")
            checked: form.editor.deepThinking
            onToggled: form.editor.deepThinking = checked
        }
    }

    Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.alpha(Theme.line, 0.6)
    }
    Item {
        width: parent ? parent.width : 0
        implicitHeight: Math.max(44, bar.implicitHeight + 16)
        RowLayout {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.space.m
            anchors.rightMargin: Theme.space.m
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.space.s

            KestButton {
                objectName: "editor.test"
                kind: "secondary"
                size: "small"
                text: form.editor.testing ? qsTr("测试中…") : qsTr("测试连接")
                enabled: !form.editor.testing && !form.editor.saving
                onClicked: form.editor.test()
            }
            KestButton {
                objectName: "editor.cancelTest"
                visible: form.editor.testing
                kind: "text"
                size: "small"
                text: qsTr("取消")
                Accessible.name: qsTr("取消测试")
                onClicked: form.editor.cancelTest()
            }
            KestButton {
                objectName: "editor.makeActive"
                visible: !form.editor.isActive
                kind: "primary"
                size: "small"
                text: qsTr("设为使用中")
                onClicked: form.editor.makeActive()
            }
            // The save state takes the room left over and gives way first when it is short.
            Text {
                objectName: "editor.state"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 1
                text: form.editor.saving ? qsTr("正在保存…")
                    : form.editor.justSaved ? qsTr("已保存")
                    : form.editor.restored ? qsTr("上次没保存的改动还在这里")
                    : form.editor.dirty ? qsTr("有改动还没保存") : ""
                textFormat: Text.PlainText
                font: Theme.caption
                color: form.editor.justSaved ? Theme.success : Theme.textTertiary
            }
            KestButton {
                objectName: "editor.discard"
                visible: form.editor.dirty && !form.editor.saving
                kind: "text"
                size: "small"
                text: qsTr("放弃修改")
                Accessible.name: qsTr("放弃对「%1」的修改").arg(form.editor.name)
                onClicked: form.editor.discard()
            }
            KestButton {
                objectName: "editor.save"
                kind: "primary"
                size: "small"
                text: qsTr("保存")
                Accessible.name: qsTr("保存「%1」").arg(form.editor.name)
                enabled: form.editor.dirty && !form.editor.saving
                onClicked: form.editor.save()
            }
            KestButton {
                objectName: "editor.delete"
                visible: form.deletable
                kind: "danger"
                size: "small"
                text: qsTr("删除")
                Accessible.name: qsTr("删除接口「%1」").arg(form.editor.name)
                onClicked: form.editor.askRemove()
            }
        }
    }
    // The last test's outcome, under the buttons across the whole width.
    RowLayout {
        visible: form.editor.hasTestResult
        x: Theme.space.m
        width: parent ? parent.width - 2 * Theme.space.m : 0
        spacing: Theme.space.s

        SymbolIcon {
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: form.editor.testOk ? "checkmark.circle.fill" : "xmark.circle.fill"
            color: form.editor.testOk ? Theme.success : Theme.danger
        }
        TextEdit {
            objectName: "editor.testResult"
            Layout.fillWidth: true
            Layout.maximumHeight: 3 * Math.ceil(fontMetrics.lineSpacing)
            Layout.bottomMargin: 10
            text: form.editor.testMessage
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            clip: true
            font: Theme.caption
            color: Theme.secondaryLabel
            selectionColor: Theme.selection
            selectedTextColor: Theme.ink
            activeFocusOnPress: false
            Accessible.role: Accessible.StaticText
            Accessible.name: text

            FontMetrics { id: fontMetrics; font: Theme.caption }
        }
    }
    Text {
        objectName: "editor.saveError"
        visible: text.length > 0
        width: parent ? parent.width : 0
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 10
        text: form.editor.saveError
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.danger
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    ConfirmDialog {
        objectName: "editor.confirmRemove"
        visible: form.editor.confirmRemove
        title: form.editor.removeTitle
        message: form.editor.removeMessage
        buttons: [qsTr("删除"), qsTr("取消")]
        kinds: ["danger", "secondary"]
        onAnswered: (index) => form.editor.answerRemove(index === 0)
    }
}
