import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// "连接 AI 工具" over its view model `section`: per assistant its state and the one
// action that fits, the command to run by hand where registering failed, and the
// configuration for any other tool.
FormSection {
    id: view
    objectName: "settings.tools"
    required property var section

    title: qsTr("连接 AI 工具")
    footer: qsTr("连上以后，直接在 Claude 或 Codex 里问你的录音，比如「上周三的会答应了客户什么」。它会自己搜、自己读，回答带录音名和时间点，点链接回到 Orlatch 从那一刻播放。Orlatch 关着也能用；工具只读录音，不会改动任何内容。")
            + qsTr("AI 读到的内容会发给对应的公司处理（Claude 是 Anthropic，Codex 是 OpenAI）；Orlatch 自己不上传任何东西。")

    Repeater {
        model: view.section.rows
        Column {
            id: tool
            required property int index
            required property string title
            required property bool busy
            required property string stateText
            required property bool connected
            required property string action
            required property string actionLabel
            required property string actionKind
            required property string actionTip
            required property bool actionEnabled
            required property string stateTip
            required property string manualCommand
            required property var model
            width: parent ? parent.width : 0

            FormRow {
                label: tool.title
                divider: tool.index > 0
                Row {
                    spacing: 8
                    Spinner {
                        visible: tool.busy
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "tools.state." + tool.model.tool
                        visible: !tool.busy && text.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 260)
                        text: tool.stateText
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: tool.connected ? Theme.textSecondary : Theme.brandText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        QuickTip.text: tool.stateTip
                    }
                    KestButton {
                        objectName: "tools.action." + tool.model.tool
                        visible: tool.action.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        kind: tool.actionKind
                        size: "small"
                        text: tool.actionLabel
                        enabled: tool.actionEnabled
                        QuickTip.text: tool.actionTip
                        onClicked: view.section.act(tool.model.tool)
                    }
                }
            }
            TextEdit {
                objectName: "tools.manual." + tool.model.tool
                visible: tool.manualCommand.length > 0
                x: Theme.space.m
                width: tool.width - 2 * Theme.space.m
                height: visible ? Math.min(contentHeight, 3 * 14) + Theme.space.s : 0
                text: tool.manualCommand
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                clip: true
                font.family: "monospace"
                font.pixelSize: 11
                color: Theme.textSecondary
                selectionColor: Theme.selection
                selectedTextColor: Theme.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    FormRow {
        label: qsTr("其他工具（Cursor 等）")
        KestButton {
            objectName: "tools.copyConfig"
            kind: "text"
            size: "small"
            text: view.section.copied === "generic" ? qsTr("已复制") : qsTr("复制配置")
            QuickTip.text: qsTr("复制一段标准的 MCP 设置，粘贴到工具的 MCP 设置文件里")
            onClicked: view.section.copyConfig()
        }
    }

    ConfirmDialog {
        objectName: "tools.codexQuestion"
        visible: view.section.askingCodex
        title: qsTr("Codex 用 Orlatch 的工具前，要先问你吗？")
        message: qsTr("Orlatch 的工具只读录音，不会改动任何内容。选「不用问」，Codex 会直接用它们查你的录音；选「每次都问」，Codex 每次用之前先问你。")
        buttons: [qsTr("不用问"), qsTr("每次都问"), qsTr("取消")]
        kinds: ["primary", "secondary", "secondary"]
        onAnswered: (index) => view.section.answerCodex(index === 0 ? 1 : index === 1 ? 0 : -1)
    }
}
