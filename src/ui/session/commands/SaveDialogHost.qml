import QtQuick
import QtQuick.Dialogs

// The page's own save dialog, for a desktop without the file-chooser portal.
FileDialog {
    id: dialog
    required property var dialogs
    fileMode: FileDialog.SaveFile
    title: dialogs.saveTitle
    nameFilters: dialogs.nameFilters
    selectedFile: dialogs.suggestedFile
    currentFolder: dialogs.suggestedFile.toString().length > 0
                   ? dialogs.suggestedFile.toString().substring(0, dialogs.suggestedFile.toString().lastIndexOf("/")) : ""
    visible: dialogs.saving
    onAccepted: dialogs.finishSave(selectedFile)
    onRejected: dialogs.cancelSave()
}
