import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record
import Orlatch.Vocabulary

// One question of the history with its answer: the question, the scope and
// time, the deep read's progress, the answer, the cited recordings, the found
// quotes' header with the deep-read offer, and the found quotes when open.
// Its context menu (and its "…" button, for the keyboard) deletes it.
Item {
    id: block
    required property int index
    required property string question
    required property string meta
    required property string answer
    required property bool hasAnswer
    required property var sources
    required property string hitsHeader
    required property bool hitsOpen
    required property var hits
    required property bool deepOffered
    required property bool deepEnabled
    required property string deepButton
    required property bool deepRunning
    required property string deepStatus
    required property string error
    property var pane
    property var linkHandler
    property real contentX: 0
    property real contentWidth: width

    objectName: "ask.entry." + index
    implicitHeight: content.implicitHeight + 16

    Rectangle { x: block.contentX; width: block.contentWidth; height: 1; color: Theme.lineSoft }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    ColumnLayout {
        id: content
        x: block.contentX
        y: 16
        width: block.contentWidth
        spacing: 12

        TextEdit {
            objectName: "ask.entry.question"
            Layout.fillWidth: true
            text: block.question
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Theme.system(14, Theme.Semibold)
            color: Theme.ink
            selectionColor: Theme.alpha(Theme.brand, 0.25)
            selectedTextColor: Theme.ink
            activeFocusOnPress: false
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "ask.entry.meta"
            Layout.fillWidth: true
            Layout.topMargin: -6
            text: block.meta
            textFormat: Text.PlainText
            font: Theme.monoDigits(12)
            color: Theme.textTertiary
            elide: Text.ElideRight
        }
        ProgressLine {
            objectName: "ask.entry.deepStatus"
            visible: block.deepRunning
            text: block.deepStatus
        }
        MarkdownView {
            objectName: "ask.entry.answer"
            Layout.fillWidth: true
            visible: block.hasAnswer
            text: block.answer
            linkHandler: block.linkHandler
        }
        WrapLayout {
            objectName: "ask.entry.sources"
            Layout.fillWidth: true
            visible: block.hasAnswer && block.sources.length > 0
            spacing: 6
            Item {
                implicitWidth: referred.implicitWidth
                implicitHeight: 24
                Text {
                    id: referred
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("参考了")
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.textTertiary
                }
            }
            Repeater {
                model: block.sources
                Button {
                    id: sourceChip
                    required property var modelData
                    required property int index
                    objectName: "ask.entry.source." + index
                    focusPolicy: Qt.TabFocus
                    hoverEnabled: true
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 0
                    bottomPadding: 0
                    implicitHeight: 24
                    implicitWidth: Math.min(sourceText.implicitWidth + 16, block.contentWidth)
                    Accessible.name: modelData.title
                    onClicked: block.pane.openSource(modelData.id)
                    PressKeys.enabled: true
                    contentItem: Text {
                        id: sourceText
                        text: sourceChip.modelData.title
                        textFormat: Text.PlainText
                        font: Theme.system(12)
                        color: Theme.textSecondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 6
                        color: sourceChip.hovered ? Theme.hover : Theme.track
                        border.width: sourceChip.visualFocus ? 2 : 0
                        border.color: Theme.alpha(Theme.brand, 0.6)
                    }
                }
            }
        }
        RowLayout {
            objectName: "ask.entry.actions"
            Layout.fillWidth: true
            spacing: 8
            Button {
                id: hitsToggle
                objectName: "ask.entry.hitsToggle"
                visible: block.hasAnswer
                focusPolicy: Qt.TabFocus
                padding: 0
                Accessible.name: block.hitsHeader
                // Checked while the passages show; a press only asks (not checkable, so a push button).
                checked: block.hitsOpen
                onClicked: block.pane.toggleHits(block.index)
                PressKeys.enabled: true
                background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: hitsToggle.visualFocus ? 2 : 0
                    border.color: Theme.alpha(Theme.brand, 0.6)
                }
                contentItem: Row {
                    spacing: 5
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        name: block.hitsOpen ? "chevron.down" : "chevron.right"
                        color: Theme.textSecondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: block.hitsHeader
                        textFormat: Text.PlainText
                        font: Theme.system(12.5)
                        color: Theme.textSecondary
                    }
                }
            }
            Text {
                objectName: "ask.entry.hitsHeader"
                visible: !block.hasAnswer
                text: block.hitsHeader
                textFormat: Text.PlainText
                font: Theme.system(12.5, Theme.Medium)
                color: Theme.textSecondary
            }
            Item { Layout.fillWidth: true }
            Text {
                visible: block.deepOffered
                text: qsTr("没找全？")
                textFormat: Text.PlainText
                font: Theme.system(12)
                color: Theme.textTertiary
            }
            KestButton {
                objectName: "ask.entry.deepRead"
                visible: block.deepOffered
                enabled: block.deepEnabled
                text: block.deepButton
                kind: "secondary"
                size: "small"
                Accessible.name: text
                onClicked: block.pane.deepRead(block.index)
            }
            ToolbarIcon {
                objectName: "ask.entry.more"
                symbol: "ellipsis"
                implicitWidth: 26
                implicitHeight: 24
                QuickTip.text: qsTr("更多")
                // Every answer has one: its name says whose.
                Accessible.name: qsTr("「%1」的更多操作").arg(block.question)
                Accessible.role: Accessible.ButtonMenu
                onClicked: menu.popup(this, 0, height)
            }
        }
        ErrorCard {
            objectName: "ask.entry.error"
            Layout.fillWidth: true
            visible: block.error.length > 0
            message: block.error
        }
        Column {
            objectName: "ask.entry.hits"
            Layout.fillWidth: true
            visible: block.hitsOpen
            spacing: 0
            Repeater {
                model: block.hitsOpen ? block.hits : null
                HitRow { x: -10; width: parent.width + 20; pane: block.pane }
            }
        }
    }

    PlainMenu {
        id: menu
        objectName: "ask.entry.menu"
        PlainMenuItem {
            objectName: "ask.entry.delete"
            text: qsTr("删除这条问答")
            palette.windowText: Theme.danger
            onTriggered: block.pane.deleteEntry(block.index)
        }
    }
}
