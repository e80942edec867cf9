import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The offer of the search model, over the card's view model `card`: the
// download prompt, the progress row or the checking row; nothing once ready.
Rectangle {
    id: box
    required property var card

    objectName: "ask.searchCard"
    visible: card.face.length > 0
    implicitHeight: visible ? face.implicitHeight + 28 : 0
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    Item {
        id: face
        x: 14
        y: 14
        width: box.width - 28
        implicitHeight: box.card.face === "prompt" ? prompt.implicitHeight
                      : box.card.face === "progress" ? progress.implicitHeight : checking.implicitHeight

        RowLayout {
            id: prompt
            objectName: "ask.searchCard.prompt"
            visible: box.card.face === "prompt"
            width: parent.width
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: box.card.title
                    textFormat: Text.PlainText
                    font: Theme.system(13, Theme.Medium)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: box.card.description
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "ask.searchCard.failure"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: box.card.failure
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.danger
                    wrapMode: Text.Wrap
                }
            }
            KestButton {
                objectName: "ask.searchCard.download"
                Layout.alignment: Qt.AlignTop
                text: box.card.buttonText
                kind: "secondary"
                size: "small"
                enabled: box.card.canDownload
                Accessible.name: qsTr("%1查找模型（约 640 MB）").arg(text)
                onClicked: box.card.download()
            }
        }

        RowLayout {
            id: progress
            objectName: "ask.searchCard.progress"
            visible: box.card.face === "progress"
            width: parent.width
            spacing: 10
            ProgressBar {
                id: bar
                objectName: "ask.searchCard.bar"
                Layout.preferredWidth: Math.min(220, parent.width / 2)
                from: 0
                to: 1
                value: box.card.fraction
                Accessible.name: box.card.progressText
                background: Rectangle { implicitHeight: 6; radius: 3; color: Theme.track }
                contentItem: Item {
                    implicitHeight: 6
                    Rectangle { width: bar.visualPosition * parent.width; height: parent.height; radius: 3; color: Theme.brand }
                }
            }
            Text {
                objectName: "ask.searchCard.bytes"
                text: box.card.progressText
                textFormat: Text.PlainText
                font: Theme.monoDigits(12)
                color: Theme.textTertiary
            }
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "ask.searchCard.pause"
                text: qsTr("暂停")
                kind: "text"
                size: "small"
                Accessible.name: text
                onClicked: box.card.pause()
            }
        }

        Row {
            id: checking
            objectName: "ask.searchCard.checking"
            visible: box.card.face === "checking"
            spacing: 8
            Spinner { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("正在检查下载的文件…")
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.textTertiary
            }
        }
    }
}
