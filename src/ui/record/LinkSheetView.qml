import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The sheet for video-page links. Escape cancels, Ctrl+Return imports.
Popup {
    id: sheet
    required property var links

    objectName: "linkSheet"
    modal: true
    focus: true  // the sheet takes the keyboard as it opens
    visible: links.open
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: 520
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }
    onOpened: editor.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Text {
            text: qsTr("从链接导入")
            textFormat: Text.PlainText
            font: Theme.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("贴上 YouTube 等视频网站的地址，一行一个也可以。Orlatch 只下载声音，然后在这台电脑上转写，用录制页选的识别语言。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textSecondary
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 110
            radius: Theme.radius.small
            color: Theme.track
            ScrollView {
                anchors.fill: parent
                anchors.margins: Theme.space.s
                TextArea {
                    id: editor
                    objectName: "linkSheet.editor"
                    Accessible.name: qsTr("从链接导入")
                    text: sheet.links.text
                    onTextChanged: if (text !== sheet.links.text) sheet.links.text = text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Theme.body
                    color: Theme.ink
                    background: null
                    padding: 0
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                            sheet.links.importLinks()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Escape) {
                            sheet.links.cancel()
                            event.accepted = true
                        }
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("只导入你有权使用的内容：自己的、公开允许下载的，或已经获得许可的。要登录才能看的视频没法从链接导入。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textTertiary
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "linkSheet.count"
                text: sheet.links.countText
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.textTertiary
            }
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "linkSheet.cancel"
                text: qsTr("取消")
                kind: "secondary"
                onClicked: sheet.links.cancel()
            }
            KestButton {
                objectName: "linkSheet.import"
                text: qsTr("导入")
                kind: "primary"
                enabled: sheet.links.canImport
                onClicked: sheet.links.importLinks()
            }
        }
    }
}
