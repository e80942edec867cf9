import QtQuick
import QtQuick.Dialogs
import Orlatch.Kit
import Orlatch.Settings

// The about page over its view model `page`: name and version, the update check
// and release notes, support, the log export and the licence notices.
Column {
    id: aboutPage
    objectName: "settings.about"
    required property var page
    spacing: Theme.space.m
    topPadding: 48

    OrlatchIcon {
        objectName: "about.icon"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Orlatch")
        textFormat: Text.PlainText
        font: Theme.serif(28, Theme.Semibold)
        color: Theme.ink
    }
    Text {
        objectName: "about.version"
        anchors.horizontalCenter: parent.horizontalCenter
        text: aboutPage.page.versionLine
        textFormat: Text.PlainText
        font: Theme.system(13)
        color: Theme.textTertiary
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, aboutPage.width)
        topPadding: 4
        text: aboutPage.page.description
        textFormat: Text.PlainText
        font: Theme.system(13.5)
        color: Theme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: 13.5 * 1.35 + 3
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 8
        spacing: Theme.space.s
        KestButton {
            objectName: "about.checkUpdates"
            kind: "secondary"
            size: "small"
            text: qsTr("检查更新")
            onClicked: aboutPage.page.checkForUpdates()
        }
        KestButton {
            objectName: "about.releaseNotes"
            kind: "secondary"
            size: "small"
            text: qsTr("更新说明")
            onClicked: aboutPage.page.openReleaseNotes()
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 24
        spacing: Theme.space.l
        KestButton {
            objectName: "about.contact"
            kind: "text"
            size: "small"
            text: qsTr("联系我们")
            onClicked: aboutPage.page.contactSupport()
        }
        KestButton {
            objectName: "about.exportLog"
            kind: "text"
            size: "small"
            text: qsTr("导出日志")
            enabled: !aboutPage.page.savingLog
            // What the file holds: said before the dialog, whose title is short.
            QuickTip.text: aboutPage.page.logMessage
            onClicked: logDialog.open()
        }
        KestButton {
            objectName: "about.notices"
            kind: "text"
            size: "small"
            text: qsTr("开源许可")
            onClicked: aboutPage.page.showNotices()
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(460, aboutPage.width)
        text: aboutPage.page.legalLine
        textFormat: Text.PlainText
        font: Theme.system(11)
        color: Theme.textTertiary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    SaveFileDialog {
        id: logDialog
        objectName: "about.logDialog"
        title: qsTr("导出日志")
        nameFilters: [qsTr("文本文件") + " (*.txt)"]
        suggested: aboutPage.page.suggestedLogFile
        onSaved: (file) => aboutPage.page.saveLog(file)
    }
    ConfirmDialog {
        objectName: "about.saveFailed"
        visible: aboutPage.page.saveError.length > 0
        title: qsTr("没能保存文件")
        message: aboutPage.page.saveError
        buttons: [qsTr("好")]
        kinds: ["primary"]
        onAnswered: aboutPage.page.dismissSaveError()
    }
}
