import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Vocabulary

// The vocabulary page over its view model `pane`: the header with adding,
// pasting, imports and exports; then, scrolling together, the title, the
// counts, the suggestions and issues boxes, the toolbar and the word list.
Item {
    id: page
    objectName: "vocabulary"
    required property var pane

    // The content column's width and the list's, which reaches 12 beyond it on both sides.
    PageColumn { id: column; width: page.width; base: 820; grow: 1.35; visible: false }
    readonly property real columnWidth: Math.min(page.width, column.columnWidth)
    readonly property real contentWidth: Math.max(0, columnWidth - 48)

    // Header bar.
    Item {
        id: header
        width: parent.width
        height: 52
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "vocab.add"
                text: qsTr("加词")
                kind: "primary"
                size: "small"
                onClicked: page.pane.openAdd()
            }
            KestButton {
                objectName: "vocab.paste"
                text: qsTr("批量添加")
                kind: "secondary"
                size: "small"
                onClicked: page.pane.openPaste()
            }
            KestButton {
                objectName: "vocab.import"
                text: page.pane.typelessAvailable ? qsTr("导入") : qsTr("导入…")
                kind: "secondary"
                size: "small"
                QuickTip.text: page.pane.typelessAvailable
                               ? "" : qsTr("文本、Markdown、CSV 或 Excel 文件：第一列是词，第二列（可选）是常被认错成的写法")
                onClicked: page.pane.typelessAvailable ? importMenu.popup(this, 0, height) : importDialog.open()
                PlainMenu {
                    id: importMenu
                    PlainMenuItem { text: qsTr("从文件导入（文本、Markdown、CSV、Excel）…"); onTriggered: importDialog.open() }
                    PlainMenuItem { text: qsTr("Typeless 输入法的词典"); onTriggered: page.pane.importTypeless() }
                }
            }
            KestButton {
                objectName: "vocab.export"
                text: qsTr("导出")
                kind: "secondary"
                size: "small"
                onClicked: exportMenu.popup(this, 0, height)
                PlainMenu {
                    id: exportMenu
                    PlainMenuItem {
                        objectName: "vocab.export.csv"
                        text: qsTr("表格（CSV，可用 Excel、LibreOffice 打开）…")
                        onTriggered: exportDialog.openFor(true)
                    }
                    PlainMenuItem {
                        objectName: "vocab.export.txt"
                        text: qsTr("文本文件（.txt）…")
                        onTriggered: exportDialog.openFor(false)
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "vocab.list"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: page.pane.rows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        header: Item {
            // The list keeps its first row in place when the header grows or shrinks;
            // a page scrolled to the top stays at the top.
            property real lastHeight: 0
            width: list.width
            height: top.implicitHeight + 16
            onHeightChanged: {
                if (list.contentY <= -lastHeight + 1)
                    list.contentY = -height
                lastHeight = height
            }
            Column {
                id: top
                x: (list.width - page.columnWidth) / 2 + 24
                y: 16
                width: page.contentWidth
                spacing: 16

                PageTitle {
                    width: parent.width
                    title: qsTr("词库")
                    eyebrow: Component {
                        Row {
                            spacing: 5
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 11
                                height: 11
                                name: "character.book.closed"
                                color: Theme.textTertiary
                            }
                            Text {
                                text: qsTr("校对和总结按这里的写法来")
                                textFormat: Text.PlainText
                                font: Theme.system(12.5)
                                color: Theme.textTertiary
                            }
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 4
                    Row {
                        spacing: 8
                        // Sized by its text: a meta item otherwise keeps the width of its first text.
                        TextMetrics { id: termCountMetrics; font: Theme.monoDigits(12.5); text: page.pane.termCountText }
                        TextMetrics { id: ruleCountMetrics; font: Theme.monoDigits(12.5); text: page.pane.ruleCountText }
                        MetaItem {
                            objectName: "vocab.termCount"
                            width: Math.ceil(termCountMetrics.advanceWidth) + 16
                            symbol: "textformat"
                            text: page.pane.termCountText
                            color: page.pane.nearLimit ? Theme.brandText : Theme.textTertiary
                        }
                        MetaItem {
                            objectName: "vocab.ruleCount"
                            leftPadding: 8
                            width: Math.ceil(ruleCountMetrics.advanceWidth) + 24
                            symbol: "arrow.left.arrow.right"
                            text: page.pane.ruleCountText
                        }
                        Text {
                            objectName: "vocab.notice"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text !== ""
                            text: page.pane.notice
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.brandText
                        }
                    }
                    Text {
                        width: parent.width
                        topPadding: 4
                        text: qsTr("AI 校对转写稿时按这里的写法改错字；「常被认错成」里的写法，所有录音的转写稿、搜索、导出和总结都会自动改成正确的词（原始识别结果不动）。这台电脑上的语音识别本身不认词表，所以词表只在校对这一步起作用。")
                        textFormat: Text.PlainText
                        font: Theme.system(12.5)
                        color: Theme.textTertiary
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Math.ceil(introMetrics.height) + 3
                        FontMetrics { id: introMetrics; font: Theme.system(12.5) }
                    }
                }

                // Suggestions.
                Rectangle {
                    objectName: "vocab.suggestions"
                    visible: page.pane.suggestionTerms.length > 0
                    width: parent.width
                    height: visible ? suggestions.implicitHeight + 24 : 0
                    radius: Theme.radius.large
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.alpha(Theme.line, 0.6)
                    Column {
                        id: suggestions
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        // The section's header, a button pressed while the section is open.
                        Item {
                            id: suggestionsHeader
                            objectName: "suggestions.header"
                            readonly property string text: page.pane.suggestionsTitle
                            width: parent.width
                            implicitHeight: headerRow.implicitHeight
                            Row {
                                id: headerRow
                                spacing: 6
                                SymbolIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 10
                                    height: 10
                                    name: page.pane.suggestionsOpen ? "chevron.down" : "chevron.right"
                                    color: Theme.label
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: page.pane.suggestionsTitle
                                    textFormat: Text.PlainText
                                    font: Theme.system(12, Theme.Semibold)
                                    color: Theme.label
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(0, suggestions.width - x)
                                    text: qsTr("校对录音时 AI 找出的关键词，词库里还没有；AI 也会认错，勾选确认过的再加")
                                    textFormat: Text.PlainText
                                    font: Theme.caption
                                    color: Theme.secondaryLabel
                                    elide: Text.ElideRight
                                }
                            }
                            Pressable {
                                objectName: "suggestions.header.press"
                                anchors.fill: parent
                                anchors.margins: -3
                                name: suggestionsHeader.text
                                checkable: true
                                checked: page.pane.suggestionsOpen
                                ringRadius: 4
                                onActivated: page.pane.toggleSuggestions()
                            }
                        }
                        FlowChips {
                            objectName: "suggestions.chips"
                            visible: page.pane.suggestionsOpen
                            width: parent.width
                            items: page.pane.suggestionTerms
                            picked: page.pane.pickedTerms
                            help: function (term) { return page.pane.suggestionHelp(term) }
                            onToggle: (text) => page.pane.togglePick(text)
                        }
                        Row {
                            visible: page.pane.suggestionsOpen
                            spacing: 8
                            KestButton {
                                objectName: "suggestions.add"
                                kind: "primary"
                                size: "small"
                                text: page.pane.addPickedText
                                enabled: page.pane.pickedTerms.length > 0
                                onClicked: page.pane.addPicked()
                            }
                            KestButton {
                                objectName: "suggestions.ignore"
                                kind: "secondary"
                                size: "small"
                                text: qsTr("忽略所选")
                                enabled: page.pane.pickedTerms.length > 0
                                onClicked: page.pane.ignorePicked()
                            }
                            KestButton {
                                objectName: "suggestions.all"
                                kind: "text"
                                size: "small"
                                text: page.pane.pickAllText
                                onClicked: page.pane.togglePickAll()
                            }
                        }
                    }
                }

                // Issues.
                Rectangle {
                    objectName: "vocab.issues"
                    visible: page.pane.issueRows.length > 0
                    width: parent.width
                    height: visible ? issues.implicitHeight + 24 : 0
                    radius: Theme.radius.large
                    color: Theme.brandSoft
                    Column {
                        id: issues
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        Text {
                            text: page.pane.issuesTitle
                            textFormat: Text.PlainText
                            font: Theme.system(12, Theme.Semibold)
                            color: Theme.label
                        }
                        Repeater {
                            model: page.pane.issueRows
                            RowLayout {
                                id: issueRow
                                required property var modelData
                                required property int index
                                objectName: "issue." + index
                                width: issues.width
                                spacing: 8
                                Text {
                                    Layout.fillWidth: true
                                    text: issueRow.modelData.text
                                    textFormat: Text.PlainText
                                    font: Theme.caption
                                    color: Theme.label
                                    wrapMode: Text.Wrap
                                }
                                Repeater {
                                    model: issueRow.modelData.actions
                                    KestButton {
                                        required property string modelData
                                        required property int index
                                        objectName: "issue." + issueRow.index + ".action." + index
                                        kind: "text"
                                        size: "small"
                                        text: modelData
                                        onClicked: page.pane.resolveIssue(issueRow.index, index)
                                    }
                                }
                            }
                        }
                    }
                }

                // Toolbar.
                RowLayout {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 220
                        Layout.minimumWidth: 150
                        Layout.maximumWidth: 220
                        Layout.preferredHeight: 26
                        radius: Theme.radius.small
                        color: Theme.track
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            spacing: 6
                            SymbolIcon {
                                Layout.preferredWidth: 11
                                Layout.preferredHeight: 11
                                name: "magnifyingglass"
                                color: Theme.secondaryLabel
                            }
                            TextField {
                                id: search
                                objectName: "vocab.search"
                                Layout.fillWidth: true
                                placeholderText: qsTr("搜索词或认错的写法")
                                Accessible.name: placeholderText
                                text: page.pane.query
                                font: Theme.system(12)
                                color: Theme.label
                                placeholderTextColor: Theme.textFaint
                                background: null
                                leftPadding: 0
                                rightPadding: 0
                                topPadding: 0
                                bottomPadding: 0
                                onTextEdited: page.pane.query = text
                            }
                            AbstractButton {
                                id: clearSearch
                                objectName: "vocab.search.clear"
                                visible: page.pane.query !== ""
                                Layout.preferredWidth: 13
                                Layout.preferredHeight: 13
                                focusPolicy: Qt.TabFocus
                                text: qsTr("清空搜索")
                                Accessible.name: text
                                onClicked: { page.pane.query = ""; search.forceActiveFocus() }
                                PressKeys.enabled: true
                                background: Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: -3
                                    visible: clearSearch.visualFocus
                                    radius: 8
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.alpha(Theme.brand, 0.6)
                                }
                                contentItem: Rectangle {
                                    radius: 6.5
                                    color: Theme.textTertiary
                                    SymbolIcon {
                                        anchors.centerIn: parent
                                        width: 7
                                        height: 7
                                        name: "xmark"
                                        color: Theme.track
                                    }
                                }
                            }
                        }
                    }
                    SegmentedChips {
                        objectName: "vocab.show"
                        items: [0, 1, 2, 3]
                        selection: page.pane.show
                        label: function (i) { return page.pane.showLabels[i] }
                        onSelect: (item) => page.pane.show = item
                    }
                    Item { Layout.fillWidth: true }
                    KestButton {
                        objectName: "vocab.cleanUp"
                        visible: page.pane.cleanUpShown
                        kind: "secondary"
                        size: "small"
                        text: page.pane.cleanUpText
                        QuickTip.text: qsTr("这些词是从建议里加的，语音识别本来就写对了，校对用不上，只占名额")
                        onClicked: page.pane.selectAllVisible()
                    }
                    KestButton {
                        objectName: "vocab.deleteSelected"
                        visible: page.pane.selectedCount > 0
                        kind: "danger"
                        size: "small"
                        text: page.pane.deleteSelectedText
                        onClicked: page.pane.requestDelete()
                    }
                    KestButton {
                        objectName: "vocab.clearSelection"
                        visible: page.pane.selectedCount > 0
                        kind: "text"
                        size: "small"
                        text: qsTr("取消选择")
                        onClicked: page.pane.clearSelection()
                    }
                    PlainComboBox {
                        id: sortPicker
                        objectName: "vocab.sort"
                        model: page.pane.sortLabels
                        currentIndex: page.pane.sort
                        Accessible.name: displayText
                        font: Theme.system(12)
                        implicitHeight: 26
                        onActivated: (index) => page.pane.sort = index
                        contentItem: Text {
                            leftPadding: 8
                            text: sortPicker.displayText
                            textFormat: Text.PlainText
                            font: sortPicker.font
                            color: Theme.label
                            verticalAlignment: Text.AlignVCenter
                        }
                        indicator: SymbolIcon {
                            x: sortPicker.width - width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 9
                            height: 9
                            name: "chevron.down"
                            color: Theme.secondaryLabel
                        }
                        background: Rectangle {
                            implicitWidth: 110
                            radius: Theme.radius.small
                            color: Theme.fill
                            border.width: sortPicker.visualFocus ? 2 : 0
                            border.color: Theme.alpha(Theme.brand, 0.6)
                        }
                    }
                }

                // Column header of the word list.
                Item {
                    x: -12
                    width: parent.width + 24
                    height: 30
                    Row {
                        x: 12
                        width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Item { width: 18; height: 1 }
                        Text { textFormat: Text.PlainText; width: 190; text: qsTr("词"); font: Theme.eyebrow; color: Theme.textTertiary }
                        Text {
                            width: Math.max(0, parent.width - 18 - 190 - 80 - 70 - 4 * 8)
                            text: qsTr("常被认错成")
                            textFormat: Text.PlainText
                            font: Theme.eyebrow
                            color: Theme.textTertiary
                        }
                        Text { textFormat: Text.PlainText; width: 80; text: qsTr("来源"); font: Theme.eyebrow; color: Theme.textTertiary }
                        Text { textFormat: Text.PlainText; width: 70; text: qsTr("加入"); font: Theme.eyebrow; color: Theme.textTertiary }
                    }
                }
            }
        }

        delegate: WordRow {
            x: (list.width - page.columnWidth) / 2 + 12
            width: page.contentWidth + 24
            onToggle: page.pane.toggle(key)
            onEdit: page.pane.openEdit(key)
            onRemove: page.pane.remove(key)
            onCopy: page.pane.copyTerm(key)
        }

        footer: Item {
            width: list.width
            height: empty.visible ? empty.implicitHeight + 24 : 24
            Text {
                id: empty
                objectName: "vocab.empty"
                visible: page.pane.emptyText !== ""
                x: (list.width - page.columnWidth) / 2 + 12
                width: page.contentWidth + 24
                padding: 16
                horizontalAlignment: Text.AlignHCenter
                text: page.pane.emptyText
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondaryLabel
                wrapMode: Text.Wrap
            }
        }
    }

    // Sheets.
    Popup {
        id: editorSheet
        objectName: "vocab.editorSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true  // the sheet takes the keyboard as it opens
        padding: 0
        visible: page.pane.editor !== null
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.25) }
        onClosed: if (page.pane.editor) page.pane.editor.cancel()
        background: Rectangle { radius: Theme.radius.large; color: Theme.surface; border.color: Theme.line }
        contentItem: Loader {
            focus: true
            active: page.pane.editor !== null
            sourceComponent: WordEditor { editor: page.pane.editor }
        }
    }
    Popup {
        id: pasteSheet
        objectName: "vocab.pasteSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true  // the sheet takes the keyboard as it opens
        padding: 0
        visible: page.pane.paste !== null
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.25) }
        onClosed: if (page.pane.paste) page.pane.paste.cancel()
        background: Rectangle { radius: Theme.radius.large; color: Theme.surface; border.color: Theme.line }
        contentItem: Loader {
            focus: true
            active: page.pane.paste !== null
            sourceComponent: PasteWords { paste: page.pane.paste }
        }
    }

    // The delete question.
    Popup {
        id: deleteAlert
        objectName: "vocab.deleteAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 340
        modal: true
        focus: true  // the sheet takes the keyboard as it opens
        padding: 20
        visible: page.pane.confirmDelete
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.25) }
        onClosed: if (page.pane.confirmDelete) page.pane.cancelDeletion()
        background: Rectangle { radius: Theme.radius.large; color: Theme.surface; border.color: Theme.line }
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                objectName: "alert.title"
                Layout.fillWidth: true
                text: page.pane.deleteTitle
                textFormat: Text.PlainText
                font: Theme.system(13, Theme.Semibold)
                color: Theme.label
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "alert.message"
                Layout.fillWidth: true
                text: page.pane.deleteMessage
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondaryLabel
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                KestButton {
                    objectName: "alert.cancel"
                    text: qsTr("取消")
                    kind: "secondary"
                    onClicked: page.pane.cancelDeletion()
                }
                KestButton {
                    objectName: "alert.delete"
                    text: qsTr("删除")
                    kind: "danger"
                    onClicked: page.pane.confirmDeletion()
                }
            }
        }
    }

    FileDialog {
        id: importDialog
        objectName: "vocab.importDialog"
        title: page.pane.importMessage
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("词表") + " (" + page.pane.importExtensions.map(e => "*." + e).join(" ") + ")"]
        onAccepted: page.pane.importFileAt(selectedFile)
    }
    SaveFileDialog {
        id: exportDialog
        objectName: "vocab.exportDialog"
        property bool csv: true
        function openFor(asCsv) {
            csv = asCsv
            suggested = page.pane.exportSuggestion(asCsv)
            open()
        }
        onSaved: (file) => page.pane.exportListAt(file, csv)
    }
}
