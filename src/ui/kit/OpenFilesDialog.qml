import QtQuick

// A dialog that picks files to open, made the first time it opens: the window's start loads
// neither Qt Quick Dialogs nor a dialog. `dialogName` is the dialog's objectName; the caller
// gives its texts (in the caller's translation context); `picked` gives the chosen files.
OnFirstUse {
    id: chooser
    property string dialogName
    property string title
    property string acceptLabel
    property var nameFilters: []
    signal picked(var files)

    file: Qt.resolvedUrl("OpenFilesDialogPicker.qml")
    properties: ({ objectName: dialogName, title: title, acceptLabel: acceptLabel, nameFilters: nameFilters })
    function open() {
        wanted = true
        item.open()
    }
    Connections {
        target: chooser.item
        function onAccepted() { chooser.picked(chooser.item.selectedFiles) }
    }
}
