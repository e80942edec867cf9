import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// Where a statement comes from: the passage at its time with its neighbours, the
// one at the time in the primary colour. Escape closes it while no field or
// control has the keys.
Rectangle {
    id: card
    required property var source  // the page's SourceCard

    objectName: "session.sourceCard"
    implicitHeight: column.implicitHeight + 2 * Theme.space.m
    radius: Theme.radius.large
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    Accessible.role: Accessible.Pane
    Accessible.name: card.source.title

    SoftShadow { radius: card.radius; blur: 12; offset: 4 }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.space.m
        spacing: Theme.space.s
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: card.source.title
                textFormat: Text.PlainText
                font: Theme.system(12, Theme.Semibold)
                color: Theme.ink
            }
            Item { Layout.fillWidth: true }
            PageButton {
                objectName: "session.sourceCard.play"
                kind: "text"
                size: "small"
                text: qsTr("再听一遍")
                onClicked: card.source.play()
            }
            PageButton {
                objectName: "session.sourceCard.open"
                kind: "text"
                size: "small"
                text: qsTr("在转写稿中查看")
                onClicked: card.source.openInTranscript()
            }
            ToolbarIcon {
                objectName: "session.sourceCard.close"
                symbol: "xmark"
                QuickTip.text: qsTr("关闭")
                onClicked: card.source.close()
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(list.implicitHeight, 170)
            contentHeight: list.implicitHeight
            clip: true
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: list
                width: parent.width
                spacing: 8
                Text {
                    visible: card.source.rows.count === 0
                    text: qsTr("没有转写稿。")
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.textSecondary
                }
                Repeater {
                    model: card.source.rows
                    RowLayout {
                        required property var model
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            Layout.alignment: Qt.AlignTop
                            text: model.clock
                            textFormat: Text.PlainText
                            font: Theme.timestamp
                            color: Theme.textTertiary
                        }
                        TextEdit {
                            Layout.fillWidth: true
                            text: model.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font: Theme.reading
                            color: model.highlighted ? Theme.ink : Theme.textSecondary
                            selectionColor: Theme.selection
                            selectedTextColor: Theme.ink
                        }
                    }
                }
            }
        }
    }

    PageKey {
        sequences: ["Escape"]
        when: card.visible
        onActivated: card.source.close()
    }
}
