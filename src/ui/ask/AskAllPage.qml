import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record
import Orlatch.Vocabulary

// The page that asks all recordings, over its view model `pane`: the title bar,
// then, scrolling together, the header, the search-model card, the question
// area, the error, the running question and the history of answers, newest first.
Item {
    id: page
    required property var pane

    objectName: "askAll"

    function link(target) { return page.pane.openLink(target) }

    // What takes the focus inside the list is scrolled into its view.
    function revealFocused() {
        const focused = page.Window.activeFocusItem
        if (!focused || !page.isInside(focused, list.contentItem))
            return
        const at = focused.mapToItem(list, 0, 0)
        if (at.y < 0)
            list.contentY += at.y - 16
        else if (at.y + focused.height > list.height)
            list.contentY += at.y + focused.height - list.height + 16
    }
    function isInside(item, ancestor) {
        for (let i = item; i; i = i.parent)
            if (i === ancestor)
                return true
        return false
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.revealFocused() }
    }
    // The content column: centred, 24 from the edges, wider on wide windows.
    PageColumn { id: column; visible: false; width: page.width; base: 760; grow: 1.2 }
    readonly property real columnWidth: Math.max(0, Math.min(list.width, column.columnWidth) - 48)
    readonly property real columnX: Math.round((list.width - columnWidth) / 2)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PaneHeader {
            Layout.fillWidth: true
            KestButton {
                objectName: "ask.clear"
                visible: page.pane.clearShown
                text: qsTr("清空问答记录")
                kind: "secondary"
                size: "small"
                Accessible.name: text
                onClicked: page.pane.clearHistory()
            }
        }

        ListView {
            id: list
            objectName: "ask.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 16
            boundsBehavior: Flickable.StopAtBounds
            // No current entry: Tab walks the entries' controls, the arrows do not move a selection.
            currentIndex: -1
            keyNavigationEnabled: false
            model: page.pane.history
            ScrollBar.vertical: ScrollBar { objectName: "ask.scrollBar" }
            header: Item {
                id: head
                width: list.width
                height: top.implicitHeight + 16 + (page.pane.emptyHintShown ? 0 : 16)

                Connections {
                    target: page.pane
                    function onFocusQuestion() { questionField.forceActiveFocus() }
                }

                ColumnLayout {
                    id: top
                    x: page.columnX
                    y: 16
                    width: page.columnWidth
                    spacing: 16

                    // The header: title, lede, the recordings' count and the index.
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        PageTitle {
                            objectName: "ask.title"
                            Layout.fillWidth: true
                            title: qsTr("问所有录音")
                            lede: qsTr("在你所有录音的转写稿里找相关的原话，再让 AI 只根据这些原话回答。点答案里的出处会打开那条录音，从那里播放。")
                        }
                        Row {
                            spacing: 16
                            MetaItem { objectName: "ask.count"; symbol: "square.stack"; text: page.pane.countText }
                            Row {
                                objectName: "ask.indexing"
                                visible: page.pane.indexing
                                spacing: 6
                                Spinner { anchors.verticalCenter: parent.verticalCenter; width: 11; height: 11 }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: page.pane.indexingText
                                    textFormat: Text.PlainText
                                    font: Theme.monoDigits(12.5)
                                    color: Theme.textTertiary
                                }
                            }
                            MetaItem {
                                objectName: "ask.meaning"
                                visible: page.pane.meaningSearchOn
                                symbol: "sparkle.magnifyingglass"
                                text: qsTr("按意思查找已打开")
                            }
                        }
                    }

                    SearchModelCardView {
                        Layout.fillWidth: true
                        card: page.pane.searchCard
                    }

                    // The question area: the box and its button, the chips, the note.
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            TextField {
                                id: questionField
                                objectName: "ask.question"
                                Layout.fillWidth: true
                                implicitHeight: 34
                                leftPadding: 12
                                rightPadding: 12
                                placeholderText: qsTr("问你所有的录音：比如「哪几场讲过冷启动？各自怎么说的？」")
                                placeholderTextColor: Theme.textFaint
                                font: Theme.body
                                color: Theme.ink
                                selectionColor: Theme.alpha(Theme.brand, 0.25)
                                selectedTextColor: Theme.ink
                                text: page.pane.question
                                onTextEdited: page.pane.question = text
                                Accessible.name: qsTr("问题")
                                background: Rectangle {
                                    radius: Theme.radius.small
                                    color: Theme.surface
                                    border.width: questionField.activeFocus ? 2 : 1
                                    border.color: questionField.activeFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.alpha(Theme.line, 0.8)
                                }
                                // Return while the input method composes is the input method's.
                                Keys.onReturnPressed: (event) => { if (inputMethodComposing) event.accepted = false; else page.pane.submit() }
                                Keys.onEnterPressed: (event) => { if (inputMethodComposing) event.accepted = false; else page.pane.submit() }
                            }
                            KestButton {
                                objectName: "ask.submit"
                                text: qsTr("提问")
                                kind: "primary"
                                size: "small"
                                enabled: page.pane.canAsk
                                Accessible.name: text
                                onClicked: page.pane.submit()
                            }
                        }
                        WrapLayout {
                            objectName: "ask.chips"
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: page.pane.chips
                                ScopeChip {
                                    id: chip
                                    required property int index
                                    required property string label
                                    required selected
                                    required property bool custom
                                    objectName: "ask.chip." + index
                                    text: label
                                    onClicked: page.pane.chooseChip(index)
                                    Component.onCompleted: if (custom) datesPopup.parent = chip
                                }
                            }
                            Item {
                                implicitWidth: 9
                                implicitHeight: 26
                                Rectangle { x: 4; y: 5; width: 1; height: 16; color: Theme.line }
                            }
                            Repeater {
                                model: 2
                                SuggestionChip {
                                    required property int index
                                    objectName: "ask.suggestion." + index
                                    text: page.pane.suggestionLabel(index)
                                    onClicked: page.pane.suggest(index)
                                }
                            }
                        }
                        Text {
                            objectName: "ask.scopeCount"
                            Layout.fillWidth: true
                            text: page.pane.scopeCountText
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.textTertiary
                        }
                        Text {
                            objectName: "ask.note"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: page.pane.noteText
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }

                    ErrorCard {
                        objectName: "ask.error"
                        Layout.fillWidth: true
                        visible: page.pane.errorText.length > 0
                        message: page.pane.errorText
                    }

                    // The question being answered.
                    Item {
                        id: running
                        objectName: "ask.running"
                        Layout.fillWidth: true
                        visible: page.pane.jobShown
                        implicitHeight: visible ? runningColumn.implicitHeight + 16 : 0
                        Rectangle { width: parent.width; height: 1; color: Theme.lineSoft }
                        ColumnLayout {
                            id: runningColumn
                            y: 16
                            width: parent.width
                            spacing: 12
                            TextEdit {
                                objectName: "ask.running.question"
                                Layout.fillWidth: true
                                text: page.pane.jobQuestion
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font: Theme.system(14, Theme.Semibold)
                                color: Theme.ink
                                selectionColor: Theme.alpha(Theme.brand, 0.25)
                                selectedTextColor: Theme.ink
                                activeFocusOnPress: false
                            }
                            ProgressLine { objectName: "ask.running.status"; text: page.pane.jobStatus }
                            MarkdownView {
                                objectName: "ask.running.answer"
                                Layout.fillWidth: true
                                visible: page.pane.jobText.length > 0
                                text: page.pane.jobText
                                linkHandler: page.link
                            }
                            Column {
                                objectName: "ask.running.hits"
                                Layout.fillWidth: true
                                visible: page.pane.jobText.length === 0 && page.pane.jobHits.count > 0
                                spacing: 0
                                Text {
                                    bottomPadding: 4
                                    text: page.pane.jobHitsHeader
                                    textFormat: Text.PlainText
                                    font: Theme.system(12.5, Theme.Medium)
                                    color: Theme.textSecondary
                                }
                                Repeater {
                                    model: page.pane.jobHits
                                    HitRow { x: -10; width: parent.width + 20; pane: page.pane }
                                }
                            }
                        }
                    }

                    // The question whose ask failed, its error under it.
                    Item {
                        objectName: "ask.failed"
                        Layout.fillWidth: true
                        visible: page.pane.failedShown
                        implicitHeight: visible ? failedColumn.implicitHeight + 16 : 0
                        Rectangle { width: parent.width; height: 1; color: Theme.lineSoft }
                        ColumnLayout {
                            id: failedColumn
                            y: 16
                            width: parent.width
                            spacing: 10
                            TextEdit {
                                objectName: "ask.failed.question"
                                Layout.fillWidth: true
                                text: page.pane.failedQuestion
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font: Theme.system(14, Theme.Semibold)
                                color: Theme.ink
                                selectionColor: Theme.alpha(Theme.brand, 0.25)
                                selectedTextColor: Theme.ink
                                activeFocusOnPress: false
                            }
                            ErrorCard {
                                objectName: "ask.failed.error"
                                Layout.fillWidth: true
                                message: page.pane.failedError
                            }
                            KestButton {
                                objectName: "ask.failed.retry"
                                text: qsTr("重试")
                                kind: "secondary"
                                size: "small"
                                Accessible.name: text
                                onClicked: page.pane.retryFailed()
                            }
                        }
                    }
                }
            }

            delegate: AskEntryBlock {
                width: list.width
                pane: page.pane
                linkHandler: page.link
                contentX: page.columnX
                contentWidth: page.columnWidth
            }

            footer: Item {
                width: list.width
                height: (hint.visible ? hint.implicitHeight + 8 : 0) + 32
                Text {
                    id: hint
                    objectName: "ask.emptyHint"
                    x: page.columnX
                    y: 8
                    width: page.columnWidth
                    visible: page.pane.emptyHintShown
                    text: qsTr("可以问具体的事（「谁讲过怎么定价？」），也可以问整体（「这几个月学到最重要的三件事」）。答完可以接着追问。")
                    textFormat: Text.PlainText
                    font: Theme.system(13)
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The custom dates, hanging from the custom chip.
    Popup {
        id: datesPopup
        objectName: "ask.dates"
        y: parent ? parent.height + 6 : 0
        width: 240
        padding: 14
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: page.pane.pickingDates = false
        onOpened: fromField.focusField()
        background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
        contentItem: ColumnLayout {
            spacing: 10
            DateField {
                id: fromField
                objectName: "ask.dates.from"
                Layout.fillWidth: true
                label: qsTr("从")
                dateName: qsTr("开始日期")
                value: page.pane.dateText(page.pane.customFrom)
                onTyped: (text) => page.pane.setCustomDate(true, text)
                onStep: (days) => page.pane.stepCustomDate(true, days)
            }
            DateField {
                objectName: "ask.dates.to"
                Layout.fillWidth: true
                label: qsTr("到")
                dateName: qsTr("结束日期")
                value: page.pane.dateText(page.pane.customTo)
                onTyped: (text) => page.pane.setCustomDate(false, text)
                onStep: (days) => page.pane.stepCustomDate(false, days)
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                KestButton {
                    objectName: "ask.dates.ok"
                    text: qsTr("好")
                    kind: "primary"
                    size: "small"
                    Accessible.name: text
                    onClicked: page.pane.applyCustomDates()
                }
            }
        }
    }

    Connections {
        target: page.pane
        function onDatesChanged() {
            if (page.pane.pickingDates !== datesPopup.visible)
                page.pane.pickingDates ? datesPopup.open() : datesPopup.close()
        }
    }

    Component.onCompleted: page.pane.appear()
    Component.onDestruction: page.pane.disappear()
}
