import QtQuick
import Orlatch.Kit

// The page's own save dialog, for a desktop without the file-chooser portal. The page's
// dialogs may go before the view as the page is taken down.
SaveFileDialog {
    required property var dialogs
    objectName: "page.saveDialog"
    title: dialogs ? dialogs.saveTitle : ""
    nameFilters: dialogs ? dialogs.nameFilters : []
    suggested: dialogs ? dialogs.suggestedFile : ""
    visible: dialogs ? dialogs.saving : false
    onSaved: (file) => { if (dialogs) dialogs.finishSave(file) }
    onRejected: if (dialogs) dialogs.cancelSave()
}
