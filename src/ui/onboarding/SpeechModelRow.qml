import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The speech model of the chosen language: the language, whether its model is
// here, and installing it.
Column {
    id: row
    required property var list
    objectName: "permission.model"
    spacing: 0

    Rectangle { width: row.width; height: 1; color: Theme.lineSoft }
    RowLayout {
        width: row.width
        spacing: 12
        RowIcon {
            Layout.topMargin: 13
            Layout.bottomMargin: 13
            Layout.alignment: Qt.AlignVCenter
            symbol: "waveform"
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Text {
                width: parent.width
                text: qsTr("语音识别模型")
                textFormat: Text.PlainText
                font: Theme.system(14, Theme.Semibold)
                color: Theme.ink
            }
            Text {
                objectName: "permission.model.detail"
                width: parent.width
                text: row.list.modelDetail
                textFormat: Text.PlainText
                font: Theme.system(12.5)
                color: row.list.modelState === "failed" ? Theme.danger : Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
        LanguageMenuButton {
            objectName: "permission.model.language"
            Layout.alignment: Qt.AlignVCenter
            languages: row.list.languages
            current: row.list.locale
            label: row.list.localeLabel
            onPicked: (value) => row.list.chooseLocale(value)
        }
        Text {
            objectName: "permission.model.ready"
            visible: row.list.modelState === "ready"
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("已安装")
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textTertiary
        }
        Spinner {
            visible: row.list.modelState === "installing" || row.list.modelState === "checking"
            Layout.alignment: Qt.AlignVCenter
        }
        KestButton {
            objectName: "permission.model.install"
            visible: row.list.modelState === "missing" || row.list.modelState === "failed"
            Layout.alignment: Qt.AlignVCenter
            kind: "primary"
            size: "small"
            text: qsTr("安装")
            onClicked: row.list.installModel()
        }
    }
    CommandLine {
        visible: row.list.modelCommand.length > 0
        width: row.width
        command: row.list.modelCommand
        onCopy: row.list.copy(row.list.modelCommand)
    }
}
