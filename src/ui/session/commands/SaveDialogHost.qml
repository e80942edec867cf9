import QtQuick
import Orlatch.Kit

// The page's own save dialog, for a desktop without the file-chooser portal.
SaveFileDialog {
    required property var dialogs
    objectName: "page.saveDialog"
    title: dialogs.saveTitle
    nameFilters: dialogs.nameFilters
    suggested: dialogs.suggestedFile
    visible: dialogs.saving
    onAccepted: dialogs.finishSave(selectedFile)
    onRejected: dialogs.cancelSave()
}
