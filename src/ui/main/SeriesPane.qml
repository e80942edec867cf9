import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record

// The page of one series: its recordings in order, the series summary, and
// questions across all its recordings.
Item {
    id: pane
    required property var model

    objectName: "seriesPane"

    function link(target) { return pane.model.openLink(target) }

    PageColumn { id: column; visible: false; width: pane.width; base: 760; grow: 1.2 }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        PaneHeader {
            Layout.fillWidth: true
            KestButton {
                objectName: "seriesPane.rename"
                text: qsTr("重命名…")
                size: "small"
                onClicked: pane.model.rename()
            }
        }
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ColumnLayout {
                x: Math.max(24, (scroll.availableWidth - width) / 2)
                width: Math.min(column.columnWidth, scroll.availableWidth - 48)
                spacing: 16
                Item { Layout.preferredHeight: 0 }

                PageTitle {
                    objectName: "seriesPane.title"
                    Layout.fillWidth: true
                    title: pane.model.name
                    eyebrow: Component {
                        Row {
                            spacing: 6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8; height: 8; radius: 2
                                color: Theme.seriesColor(pane.model.name)
                            }
                            Text { text: qsTr("系列"); textFormat: Text.PlainText; font: Theme.system(12.5); color: Theme.textTertiary }
                        }
                    }
                }
                Row {
                    spacing: 16
                    Repeater {
                        model: pane.model.headItems
                        MetaItem { required property var modelData; symbol: modelData.symbol; text: modelData.text }
                    }
                }
                SegmentedChips {
                    objectName: "seriesPane.tabs"
                    items: pane.model.tabs.map(t => t.key)
                    selection: pane.model.tab
                    label: function (key) { return pane.model.tabs.find(t => t.key === key).label }
                    onSelect: (key) => pane.model.tab = key
                }

                // Recordings.
                ColumnLayout {
                    visible: pane.model.tab === "lessons"
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.lineSoft; Layout.bottomMargin: 16 }
                    Text {
                        visible: pane.model.count === 0
                        text: qsTr("这个系列里还没有录音。在左边的录音上右键，选「加入系列」。")
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font: Theme.body
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Repeater {
                        model: pane.model.lessons
                        Rectangle {
                            id: lesson
                            required property var modelData
                            objectName: "seriesPane.lesson." + modelData.number
                            Layout.fillWidth: true
                            Layout.leftMargin: -10
                            Layout.rightMargin: -10
                            implicitHeight: lessonRow.implicitHeight + 20
                            radius: 8
                            color: lessonArea.containsMouse ? Theme.hover : "transparent"
                            RowLayout {
                                id: lessonRow
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 14
                                Text {
                                    Layout.preferredWidth: 26
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: lesson.modelData.number
                                    textFormat: Text.PlainText
                                    font: Theme.serif(20)
                                    color: Theme.textFaint
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 3
                                    Text {
                                        Layout.fillWidth: true
                                        text: lesson.modelData.title
                                        textFormat: Text.PlainText
                                        font: Theme.system(14.5, Font.Medium)
                                        color: Theme.ink
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        visible: text.length > 0
                                        text: lesson.modelData.oneLiner
                                        textFormat: Text.PlainText
                                        font: Theme.system(12.5)
                                        color: Theme.textSecondary
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        text: lesson.modelData.metaLine
                                        textFormat: Text.PlainText
                                        font: Theme.monoDigits(12)
                                        color: Theme.textTertiary
                                    }
                                }
                                Text {
                                    text: "›"
                                    textFormat: Text.PlainText
                                    font: Theme.system(14, Font.Medium)
                                    color: Theme.textFaint
                                    opacity: lessonArea.containsMouse || lessonArea.activeFocus ? 1 : 0
                                }
                            }
                            Pressable {
                                id: lessonArea
                                objectName: "seriesPane.lesson.press"
                                anchors.fill: parent
                                name: lesson.modelData.number + " " + lesson.modelData.title
                                description: lesson.modelData.metaLine
                                role: Accessible.ListItem
                                hasMenu: true
                                ringRadius: lesson.radius
                                onActivated: pane.model.openRecording(lesson.modelData.id)
                                // At the pointer, or below the row when the keyboard asked.
                                onMenuRequested: containsMouse ? lessonMenu.popup() : lessonMenu.popup(lessonArea, 0, lessonArea.height)
                            }
                            PlainMenu {
                                id: lessonMenu
                                PlainMenuItem {
                                    objectName: "seriesPane.removeFromSeries"
                                    text: qsTr("移出系列")
                                    onTriggered: pane.model.removeFromSeries(lesson.modelData.id)
                                }
                            }
                        }
                    }
                }

                // Series summary.
                ColumnLayout {
                    visible: pane.model.tab === "summary"
                    Layout.fillWidth: true
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            visible: pane.model.missingCount > 0
                            text: qsTr("%n 场还没有总结，系列总结会缺这几场。", "", pane.model.missingCount)
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.textSecondary
                        }
                        KestButton {
                            objectName: "seriesPane.summarizeMissing"
                            visible: pane.model.missingCount > 0
                            size: "small"
                            text: pane.model.summarizingMissing ? qsTr("正在生成…") : qsTr("先给它们生成总结")
                            enabled: !pane.model.summarizingMissing
                            onClicked: pane.model.summarizeMissing()
                        }
                        Item { Layout.fillWidth: true }
                        KestButton {
                            objectName: "seriesPane.generate"
                            size: "small"
                            kind: pane.model.hasSummary ? "secondary" : "primary"
                            text: pane.model.hasSummary ? qsTr("重新生成") : qsTr("生成系列总结")
                            enabled: pane.model.canGenerate
                            onClicked: pane.model.writeSummary()
                        }
                    }
                    ErrorCard {
                        objectName: "seriesPane.summaryError"
                        Layout.fillWidth: true
                        visible: pane.model.summaryError.length > 0
                        message: pane.model.summaryError
                    }
                    Rectangle { Layout.fillWidth: true; Layout.topMargin: 4; implicitHeight: 1; color: Theme.lineSoft }
                    RowLayout {
                        visible: pane.model.summaryRunning
                        spacing: 8
                        Spinner { width: 12; height: 12 }
                        Text { text: pane.model.summaryStatus; textFormat: Text.PlainText; font: Theme.caption; color: Theme.textTertiary }
                    }
                    MarkdownView {
                        objectName: "seriesPane.summary"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: pane.model.summaryRunning ? pane.model.summaryStream : pane.model.summaryText
                        hideTitle: pane.model.summaryRunning
                        linkHandler: pane.link
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: !pane.model.summaryRunning && !pane.model.hasSummary
                        text: qsTr("把这个系列每一场的总结合起来，写一份总览：每场讲了什么、贯穿始终的观点、方法汇总、前后说法的变化。")
                        textFormat: Text.PlainText
                        font: Theme.body
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }

                // Questions across the series.
                ColumnLayout {
                    visible: pane.model.tab === "ask"
                    Layout.fillWidth: true
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextField {
                            id: questionField
                            objectName: "seriesPane.question"
                            Layout.fillWidth: true
                            implicitHeight: 32
                            leftPadding: 12
                            rightPadding: 12
                            placeholderText: qsTr("问整个系列：比如「哪几场讲过冷启动？各自怎么说的？」")
                            Accessible.name: placeholderText
                            placeholderTextColor: Theme.textFaint
                            font: Theme.body
                            color: Theme.ink
                            text: pane.model.question
                            onTextEdited: pane.model.question = text
                            background: Rectangle {
                                radius: Theme.radius.small
                                color: Theme.surface
                                border.color: Theme.alpha(Theme.line, 0.8)
                            }
                            // Return sends, except while an input method is still composing.
                            Keys.onReturnPressed: (event) => { if (inputMethodComposing) event.accepted = false; else pane.model.send() }
                            Keys.onEnterPressed: (event) => { if (inputMethodComposing) event.accepted = false; else pane.model.send() }
                        }
                        KestButton {
                            objectName: "seriesPane.ask"
                            kind: "primary"
                            size: "small"
                            text: qsTr("提问")
                            enabled: pane.model.canAsk
                            onClicked: pane.model.send()
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("根据这个系列所有录音的转写稿回答；点答案里的「第N场 时间」会打开那一场，从那里播放并显示原话。")
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                    ErrorCard {
                        objectName: "seriesPane.askError"
                        Layout.fillWidth: true
                        visible: pane.model.askError.length > 0
                        message: pane.model.askError
                    }
                    ColumnLayout {
                        objectName: "seriesPane.running"
                        visible: pane.model.askRunning
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.lineSoft; Layout.bottomMargin: 4 }
                        Text {
                            Layout.fillWidth: true
                            text: pane.model.asking
                            textFormat: Text.PlainText
                            font: Theme.system(14, Font.DemiBold)
                            color: Theme.ink
                            wrapMode: Text.Wrap
                        }
                        RowLayout {
                            spacing: 8
                            Spinner { width: 12; height: 12 }
                            Text { text: pane.model.askStatus; textFormat: Text.PlainText; font: Theme.caption; color: Theme.textSecondary }
                        }
                        MarkdownView {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: pane.model.askStream
                            linkHandler: pane.link
                        }
                    }
                    Repeater {
                        model: pane.model.history
                        ColumnLayout {
                            required property var modelData
                            required property int index
                            objectName: "seriesPane.entry." + index
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.lineSoft; Layout.bottomMargin: 4 }
                            TextEdit {
                                Layout.fillWidth: true
                                text: parent.modelData.question
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font: Theme.system(14, Font.DemiBold)
                                color: Theme.ink
                            }
                            MarkdownView {
                                Layout.fillWidth: true
                                text: parent.modelData.answer
                                linkHandler: pane.link
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: pane.model.history.length > 0 && !pane.model.askRunning
                        Item { Layout.fillWidth: true }
                        KestButton {
                            objectName: "seriesPane.clear"
                            kind: "text"
                            size: "small"
                            text: qsTr("清空问答记录")
                            onClicked: pane.model.clearAsks()
                        }
                    }
                }
                Item { Layout.preferredHeight: 16 }
            }
        }
    }
}
