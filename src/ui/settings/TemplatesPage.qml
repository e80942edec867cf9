import QtQuick
import QtQuick.Controls
import Orlatch.Kit
import Orlatch.Settings

// The templates page over its view model `page` (a TemplatesSection): the user's
// templates with "编辑" and "删除", "新建模板" with its copies of the built-ins,
// and the editor sheet of the template open.
Column {
    id: templatesPage
    objectName: "settings.templates"
    required property var page
    spacing: Theme.space.xl

    FormSection {
        width: templatesPage.width
        title: qsTr("总结模板")
        footer: qsTr("内置 6 种：线上分享、课堂笔记、金句与数据、行动清单、只看问答、会议纪要。自己加的模板会出现在总结页的模板菜单里：写清楚要哪些小节、每节写什么，时间点用 [HH:MM:SS] 表示，Orlatch 会自动补上通用要求（标题、不编造、带时间点）。")

        Repeater {
            model: templatesPage.page.templates
            FormRow {
                id: templateRow
                required property int index
                required property string templateId
                required property string name
                objectName: "templates.row." + index
                label: name
                divider: index > 0
                Row {
                    spacing: Theme.space.s
                    KestButton {
                        objectName: "templates.edit." + templateRow.index
                        kind: "text"
                        size: "small"
                        text: qsTr("编辑")
                        Accessible.name: qsTr("编辑模板「%1」").arg(templateRow.name)
                        onClicked: templatesPage.page.edit(templateRow.templateId)
                    }
                    KestButton {
                        objectName: "templates.delete." + templateRow.index
                        kind: "text"
                        size: "small"
                        text: qsTr("删除")
                        Accessible.name: qsTr("删除模板「%1」").arg(templateRow.name)
                        onClicked: templatesPage.page.askRemove(templateRow.templateId)
                    }
                }
            }
        }
        FormRow {
            objectName: "templates.last"
            label: templatesPage.page.loaded && templatesPage.page.isEmpty ? qsTr("还没有自己的模板") : ""
            divider: !templatesPage.page.isEmpty
            KestButton {
                id: newButton
                objectName: "templates.new"
                kind: "secondary"
                size: "small"
                text: qsTr("新建模板")
                enabled: templatesPage.page.loaded
                Accessible.role: Accessible.ButtonMenu
                onClicked: newMenu.open()

                Popup {
                    id: newMenu
                    objectName: "templates.newMenu"
                    y: newButton.height + 4
                    x: newButton.width - width
                    width: 240
                    padding: 6
                    focus: true
                    onOpened: blank.forceActiveFocus(Qt.TabFocusReason)
                    background: Rectangle {
                        radius: Theme.radius.large
                        color: Theme.surface
                        border.width: 1
                        border.color: Theme.line
                    }
                    contentItem: Column {
                        HoverRow {
                            id: blank
                            objectName: "templates.newBlank"
                            width: parent.width
                            text: qsTr("空白模板")
                            onClicked: { newMenu.close(); templatesPage.page.newBlank() }
                        }
                        Rectangle { width: parent.width; height: 9; color: "transparent"
                            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Theme.lineSoft }
                        }
                        Repeater {
                            model: templatesPage.page.copyItems
                            HoverRow {
                                required property int index
                                required property string modelData
                                objectName: "templates.copy." + index
                                width: parent.width
                                text: modelData
                                onClicked: { newMenu.close(); templatesPage.page.copyBuiltIn(index) }
                            }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "templates.error"
            visible: text.length > 0
            width: parent ? parent.width : 0
            leftPadding: Theme.space.m
            rightPadding: Theme.space.m
            bottomPadding: Theme.space.s
            text: templatesPage.page.error
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.brandText
            wrapMode: Text.Wrap
        }
    }

    ConfirmDialog {
        objectName: "templates.confirmRemove"
        visible: templatesPage.page.confirmRemove
        title: templatesPage.page.removeTitle
        message: templatesPage.page.removeMessage
        buttons: [qsTr("删除"), qsTr("取消")]
        kinds: ["danger", "secondary"]
        onAnswered: (index) => templatesPage.page.answerRemove(index === 0)
    }

    // Another template opened: a new sheet, with nothing of the last one's state.
    Loader {
        objectName: "templates.editorSlot"
        active: templatesPage.page.editor !== null
        sourceComponent: TemplateEditorView { editor: templatesPage.page.editor }
    }
}
