import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record

// The summary tab: the report card, the controls, the outline row, the summary's
// error and the summary area (progress, editor, summary or notice).
ColumnLayout {
    id: tab
    required property var page
    readonly property var summary: page.summary

    objectName: "session.summaryTab"
    spacing: 12

    ReportCardView { Layout.fillWidth: true; report: tab.page.report }
    SummaryControlsView { Layout.fillWidth: true; controls: tab.page.controls }

    RowLayout {
        objectName: "session.outline"
        spacing: Theme.space.s
        SymbolIcon { width: 11; height: 11; name: "list.bullet.indent"; color: Theme.textSecondary }
        Text {
            objectName: "session.outline.line"
            text: tab.summary.outlineLine
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
        }
        PageButton {
            objectName: "session.outline.edit"
            kind: "text"
            size: "small"
            text: tab.summary.hasOutline ? qsTr("修改大纲…") : qsTr("粘贴大纲…")
            QuickTip.text: qsTr("贴上课程大纲、议程或讲者的提纲，重新生成总结时按它分章节，没讲到的会标出来")
            onClicked: tab.page.editOutline()
        }
    }

    ErrorCard {
        objectName: "session.summaryError"
        Layout.fillWidth: true
        visible: tab.summary.error.length > 0
        message: tab.summary.error
    }

    // The summary area, under a hairline.
    Item {
        Layout.fillWidth: true
        implicitHeight: area.implicitHeight + Theme.space.l
        Rectangle { width: parent.width; height: 1; color: Theme.lineSoft }
        ColumnLayout {
            id: area
            y: Theme.space.l
            width: parent.width
            spacing: Theme.space.m

            // Progress: the steps, and what the job has written so far.
            ProcessingSteps {
                objectName: "session.summary.steps"
                Layout.fillWidth: true
                visible: tab.summary.area === "progress"
                title: qsTr("正在整理这场录音")
                steps: tab.summary.steps
                current: tab.summary.step
                detail: tab.summary.jobStatus
            }
            MarkdownView {
                objectName: "session.summary.streaming"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: tab.summary.area === "progress" && tab.summary.jobText.length > 0
                text: visible ? tab.summary.jobText : ""
                hideTitle: true
                linkHandler: (link) => tab.page.openLink(link)
            }

            // Editor.
            ColumnLayout {
                objectName: "session.editor"
                Layout.fillWidth: true
                visible: tab.summary.area === "editor"
                spacing: Theme.space.s
                TextArea {
                    id: editor
                    objectName: "session.editor.text"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 360
                    text: tab.summary.draft
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Theme.system(13)
                    color: Theme.ink
                    selectByMouse: true
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.ink
                    background: null
                    Accessible.name: qsTr("总结原文")
                    onTextChanged: if (text !== tab.summary.draft) tab.summary.draft = text
                    // Tab moves on to the buttons, as everywhere else on the page.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Component.onCompleted: if (visible) forceActiveFocus()
                    onVisibleChanged: if (visible) forceActiveFocus()
                }
                Text {
                    objectName: "session.editor.error"
                    Layout.fillWidth: true
                    visible: tab.summary.draftError.length > 0
                    text: tab.summary.draftError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.caption
                    color: Theme.danger
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space.s
                    Text {
                        text: qsTr("改的是 Markdown 原文；时间写成 [00:12:34] 就能点击回放。")
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textSecondary
                    }
                    Item { Layout.fillWidth: true }
                    PageButton {
                        objectName: "session.editor.cancel"
                        kind: "secondary"
                        size: "small"
                        text: qsTr("取消")
                        onClicked: tab.summary.cancel()
                    }
                    PageButton {
                        objectName: "session.editor.save"
                        kind: "primary"
                        size: "small"
                        text: qsTr("保存")
                        onClicked: tab.summary.save()
                    }
                }
            }

            // The summary, each line traceable to its passage.
            MarkdownView {
                objectName: "session.summary.text"
                Layout.fillWidth: true
                visible: tab.summary.area === "summary"
                text: visible ? tab.summary.summaryText : ""
                hideTitle: true
                showsSource: true
                linkHandler: (link) => tab.page.openLink(link)
                onSource: (line) => tab.summary.traceSource(line)
            }
            RowLayout {
                Layout.fillWidth: true
                visible: tab.summary.area === "summary"
                Item { Layout.fillWidth: true }
                PageButton {
                    objectName: "session.summary.edit"
                    kind: "text"
                    size: "small"
                    text: qsTr("编辑总结")
                    QuickTip.text: qsTr("手动修改总结的文字；重新生成会覆盖这里的修改")
                    onClicked: tab.summary.edit()
                }
            }

            Text {
                objectName: "session.summary.notice"
                Layout.fillWidth: true
                visible: tab.summary.area === "notice"
                text: tab.summary.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.body
                color: Theme.textSecondary
            }
        }
    }
}
