import QtQuick.Dialogs

// OpenFilesDialog's dialog: several files at once.
FileDialog {
    fileMode: FileDialog.OpenFiles
}
