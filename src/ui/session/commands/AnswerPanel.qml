import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Player
import Orlatch.Session

// The answer over the dimmed page: the running or chosen answer, the earlier
// questions and what can be done with the answer. A click on the dimmed page or Esc closes it.
Item {
    id: answerLayer
    required property var ask
    required property real maxWidth

    visible: ask.panelShown
    onVisibleChanged: if (visible) card.forceActiveFocus()
    Component.onCompleted: if (visible) card.forceActiveFocus()  // made when first shown

    Rectangle {
        anchors.fill: parent
        color: Theme.alpha(Theme.background, 0.55)
        TapHandler { onTapped: answerLayer.ask.close() }
    }

    FocusScope {
        id: card
        objectName: "session.answerPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 76
        width: Math.min(answerLayer.maxWidth, answerLayer.width - 2 * Theme.space.xl)
        height: column.implicitHeight
        Accessible.role: Accessible.Dialog
        Accessible.name: answerLayer.ask.panelQuestion
        Keys.onEscapePressed: answerLayer.ask.close()

        SoftShadow { radius: 16; blur: 30; offset: 12; strength: 0.16 }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
        }
        // Clicks on the card stay on it.
        TapHandler {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 10
                SymbolIcon { Layout.preferredWidth: 12; Layout.preferredHeight: 12; name: "bubble.left"; color: Theme.textTertiary }
                Text {
                    objectName: "session.answerPanel.question"
                    Layout.fillWidth: true
                    text: answerLayer.ask.panelQuestion
                    textFormat: Text.PlainText
                    font: Theme.system(14, Font.DemiBold)
                    color: Theme.label
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                DockIcon {
                    objectName: "session.answerPanel.copy"
                    symbol: "doc.on.doc"
                    help: qsTr("复制答案")
                    onClicked: answerLayer.ask.copyAnswer()
                }
                DockIcon {
                    objectName: "session.answerPanel.close"
                    symbol: "xmark"
                    help: qsTr("收起（Esc）")
                    onClicked: answerLayer.ask.close()
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.lineSoft }

            ScrollView {
                id: answerScroll
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(440, answerColumn.implicitHeight + 28)
                contentWidth: availableWidth
                ColumnLayout {
                    id: answerColumn
                    x: 20
                    y: 14
                    width: answerScroll.availableWidth - 40
                    spacing: 10
                    Rectangle {
                        visible: answerLayer.ask.error.length > 0
                        Layout.fillWidth: true
                        implicitHeight: errorText.implicitHeight + 20
                        radius: Theme.radius.small
                        color: Theme.alpha(Theme.danger, 0.08)
                        Text {
                            id: errorText
                            objectName: "session.answerPanel.error"
                            anchors.fill: parent
                            anchors.margins: 10
                            text: answerLayer.ask.error
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.body
                            color: Theme.danger
                        }
                    }
                    RowLayout {
                        visible: answerLayer.ask.running
                        spacing: 8
                        Spinner {}
                        Text {
                            text: answerLayer.ask.status
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.textTertiary
                        }
                    }
                    MarkdownView {
                        objectName: "session.answerPanel.answer"
                        visible: answerLayer.ask.panelAnswer.length > 0
                        Layout.fillWidth: true
                        text: answerLayer.ask.panelAnswer
                        linkHandler: (link) => answerLayer.ask.openLink(link)
                    }
                }
            }

            Flickable {
                visible: answerLayer.ask.earlier.count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                Layout.bottomMargin: 8
                contentWidth: earlierRow.implicitWidth + 32
                clip: true
                Row {
                    id: earlierRow
                    x: 16
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("之前问过")
                        textFormat: Text.PlainText
                        font: Theme.system(12)
                        color: Theme.textTertiary
                    }
                    Repeater {
                        model: answerLayer.ask.earlier
                        delegate: AbstractButton {
                            id: earlierChip
                            required property string at
                            required property string question
                            focusPolicy: Qt.TabFocus
                            implicitWidth: Math.min(earlierText.implicitWidth + 16, 260)
                            implicitHeight: 22
                            Accessible.name: question
                            PressKeys.enabled: true
                            onClicked: answerLayer.ask.showEntry(at)
                            background: Rectangle {
                                radius: height / 2
                                color: Theme.track
                                border.width: earlierChip.visualFocus ? 2 : 0
                                border.color: Theme.alpha(Theme.brand, 0.6)
                            }
                            contentItem: Text {
                                id: earlierText
                                text: earlierChip.question
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignHCenter
                                font: Theme.system(12)
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.lineSoft }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 10
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                KestButton {
                    objectName: "session.answerPanel.again"
                    kind: "secondary"
                    size: "small"
                    text: qsTr("重新回答")
                    enabled: answerLayer.ask.canAnswerAgain
                    onClicked: answerLayer.ask.answerAgain()
                }
                KestButton {
                    id: clearButton
                    objectName: "session.answerPanel.clear"
                    kind: "secondary"
                    size: "small"
                    text: qsTr("清空记录")
                    Accessible.role: Accessible.ButtonMenu
                    onClicked: clearMenu.popup(clearButton, 0, clearButton.height + 2)
                    PlainMenu {
                        id: clearMenu
                        PlainMenuItem {
                            objectName: "session.answerPanel.clearAll"
                            text: qsTr("清空这场录音的全部问答")
                            onTriggered: answerLayer.ask.clearHistory()
                        }
                    }
                }
                KestButton {
                    objectName: "session.answerPanel.saveQuick"
                    visible: answerLayer.ask.canSaveQuick
                    kind: "secondary"
                    size: "small"
                    text: qsTr("存为快捷提问")
                    QuickTip.text: qsTr("以后点问答框就能看到它，一点就问（所有录音通用）")
                    onClicked: answerLayer.ask.saveQuick()
                }
                Item { Layout.fillWidth: true }
                KestButton {
                    objectName: "session.answerPanel.followUp"
                    kind: "secondary"
                    size: "small"
                    text: qsTr("接着问")
                    onClicked: answerLayer.ask.followUp()
                }
            }
        }
    }
}
