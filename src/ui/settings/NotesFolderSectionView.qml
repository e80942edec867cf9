import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Settings

// "存到笔记文件夹" over its view model `section`: the folder with its actions, the
// earlier recordings to copy too, and what went wrong.
FormSection {
    id: view
    objectName: "settings.notesFolder"
    required property var section

    title: qsTr("存到笔记文件夹")
    footer: qsTr("录完自动在这个文件夹里存一份 Markdown（总结、标记和转写稿），之后改标题、改转写稿、重新总结，它也跟着更新。适合 Obsidian、Logseq，或 Nextcloud、Syncthing 同步的文件夹。你在笔记软件里改过或删掉的文件，Orlatch 不会再动它。")

    FormRow {
        label: qsTr("文件夹")
        divider: false
        Row {
            spacing: Theme.space.s
            KestButton {
                objectName: "notes.choose"
                visible: !view.section.hasFolder
                anchors.verticalCenter: parent.verticalCenter
                kind: "secondary"
                size: "small"
                text: qsTr("选择文件夹…")
                enabled: !view.section.checking
                onClicked: folderDialog.open()
            }
            Text {
                objectName: "notes.folderName"
                visible: view.section.hasFolder
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 200)
                text: view.section.folderName
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.textSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                QuickTip.text: view.section.folderPath
                Accessible.role: Accessible.StaticText
                Accessible.name: view.section.folderPath
            }
            KestButton {
                objectName: "notes.open"
                visible: view.section.hasFolder
                anchors.verticalCenter: parent.verticalCenter
                kind: "text"
                size: "small"
                text: qsTr("在文件管理器中打开")
                onClicked: view.section.openFolder()
            }
            KestButton {
                objectName: "notes.change"
                visible: view.section.hasFolder
                anchors.verticalCenter: parent.verticalCenter
                kind: "text"
                size: "small"
                text: qsTr("更换…")
                enabled: !view.section.checking
                onClicked: folderDialog.open()
            }
            KestButton {
                objectName: "notes.stop"
                visible: view.section.hasFolder
                anchors.verticalCenter: parent.verticalCenter
                kind: "text"
                size: "small"
                text: qsTr("停用", "notes.stop")
                onClicked: view.section.stop()
            }
        }
    }
    FormRow {
        objectName: "notes.earlierRow"
        visible: view.section.hasFolder && view.section.earlierCount > 0
        label: view.section.earlierLabel
        KestButton {
            objectName: "notes.copyEarlier"
            kind: "text"
            size: "small"
            text: qsTr("也存进去")
            QuickTip.text: qsTr("默认只存选好文件夹以后录的；点这里把以前的也各存一份")
            onClicked: view.section.copyEarlier()
        }
    }
    Text {
        objectName: "notes.error"
        visible: text.length > 0
        width: parent ? parent.width : 0
        leftPadding: Theme.space.m
        rightPadding: Theme.space.m
        bottomPadding: Theme.space.s
        text: view.section.choiceError.length > 0 ? view.section.choiceError : view.section.copyError
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.brandText
        wrapMode: Text.Wrap
    }

    FolderDialog {
        id: folderDialog
        objectName: "notes.folderDialog"
        title: qsTr("选一个笔记文件夹，比如 Obsidian 的库，或同步盘里的某个文件夹")
        acceptLabel: qsTr("存到这里")
        currentFolder: view.section.startFolder
        onAccepted: view.section.chooseFolder(selectedFolder)
    }
}
