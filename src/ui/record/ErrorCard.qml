import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The app's one notice card: a warning symbol, the message (selectable, never
// cut) and, where the fault can be fixed in the desktop's settings, a button
// that opens them.
Rectangle {
    id: card
    property string message
    property string settingsURL: ""
    property string buttonTitle: qsTr("打开系统设置")
    signal openSettings(string url)

    objectName: "errorCard"
    implicitHeight: row.implicitHeight + 2 * Theme.space.m
    radius: Theme.radius.large
    color: Theme.brandSoft

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.space.m
        spacing: Theme.space.s
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            width: 14
            height: 14
            radius: 7
            color: Theme.brandText
            Text {
                anchors.centerIn: parent
                text: "!"
                textFormat: Text.PlainText
                font: Theme.system(10, Font.Bold)
                color: Theme.brandSoft.a < 1 ? Theme.surface : Theme.brandSoft
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: Theme.space.s
            TextEdit {
                objectName: "errorCard.message"
                Layout.fillWidth: true
                text: card.message
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Theme.body
                color: Theme.ink
                selectionColor: Theme.selection
                selectedTextColor: Theme.ink
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            KestButton {
                objectName: "errorCard.settings"
                visible: card.settingsURL.length > 0
                text: card.buttonTitle
                kind: "secondary"
                size: "small"
                onClicked: card.openSettings(card.settingsURL)
            }
        }
    }
}
