import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The paste sheet's content over its view model `paste`: a list of terms, its
// count, and the add and cancel buttons. No default button: Return breaks the line.
Item {
    id: sheet
    required property var paste

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12

        Text {
            text: qsTr("批量添加")
            textFormat: Text.PlainText
            font: Theme.system(15, Theme.Semibold)
            color: Theme.label
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("一行一个词（逗号、顿号也能分开）；已经在词库里的会跳过。")
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.secondaryLabel
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            radius: Theme.radius.small
            color: Theme.alpha(Theme.fill, 0.5)
            ScrollView {
                anchors.fill: parent
                anchors.margins: 6
                TextArea {
                    objectName: "paste.text"
                    Accessible.name: qsTr("批量添加")
                    text: sheet.paste.text
                    textFormat: TextEdit.PlainText
                    font: Theme.system(13)
                    color: Theme.label
                    wrapMode: TextEdit.Wrap
                    background: null
                    focus: true
                    onTextChanged: sheet.paste.text = text
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "paste.count"
                text: sheet.paste.countText
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.secondaryLabel
            }
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "paste.cancel"
                text: qsTr("取消")
                kind: "secondary"
                onClicked: sheet.paste.cancel()
            }
            KestButton {
                objectName: "paste.add"
                text: qsTr("添加")
                kind: "primary"
                enabled: sheet.paste.canAdd
                onClicked: sheet.paste.add()
            }
        }
    }
}
