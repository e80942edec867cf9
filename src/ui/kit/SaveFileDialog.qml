import QtQuick
import QtQuick.Dialogs
import Orlatch.Kit

// The app's own save dialog, where the desktop's is not to be had. Its button says Save
// (Qt's fallback dialog would say "Open"), and it opens in the folder of the file it
// suggests, which callers take from Paths::saveFolder() (a folder that exists). Set
// `suggested` (a file URL) and a short title, then open it; answer `saved`, which hands
// over the file chosen, a name or a full path typed (Return in the name field saves too).
FileDialog {
    id: dialog
    property url suggested
    signal saved(url file)

    // Answered once per opening, by the button or by Return in the name field.
    property bool answered: false
    fileMode: FileDialog.SaveFile
    acceptLabel: qsTr("保存")
    rejectLabel: qsTr("取消")
    selectedFile: suggested
    currentFolder: {
        const file = suggested.toString()
        return file.length > 0 ? file.substring(0, file.lastIndexOf("/")) : ""
    }
    onVisibleChanged: if (visible) answered = false
    onAccepted: {
        if (answered)
            return
        answered = true
        saved(answer.file(selectedFile, currentFolder))
    }

    property SaveAnswer answer: SaveAnswer {
        dialog: dialog
        onTyped: (file) => {
            dialog.answered = true
            dialog.saved(file)
            dialog.accept()
        }
    }
}
