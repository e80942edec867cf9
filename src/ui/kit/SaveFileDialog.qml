import QtQuick
import QtQuick.Dialogs

// The app's own save dialog, where the desktop's is not to be had. Its button says Save
// (Qt's fallback dialog would say "Open"), and it opens in the folder of the file it
// suggests, which callers take from Paths::saveFolder() (a folder that exists). Set
// `suggested` (a file URL) and a short title, then open it.
FileDialog {
    property url suggested
    fileMode: FileDialog.SaveFile
    acceptLabel: qsTr("保存")
    rejectLabel: qsTr("取消")
    selectedFile: suggested
    currentFolder: {
        const file = suggested.toString()
        return file.length > 0 ? file.substring(0, file.lastIndexOf("/")) : ""
    }
}
