import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Orlatch.Kit
import Orlatch.Vocabulary

// The app's one window. The main view fills it in later; the menu commands
// and their shortcuts are here.
ApplicationWindow {
    id: window
    objectName: "main"
    required property var commands

    title: "Orlatch"
    width: 1000
    height: 680
    visible: true
    color: Theme.background
    font: Theme.body
    // The menus are the Controls' own: they draw with the palette, here the theme's colours.
    palette.window: Theme.sidebar
    palette.windowText: Theme.ink
    palette.base: Theme.surface
    palette.alternateBase: Theme.sidebar
    palette.text: Theme.ink
    palette.button: Theme.surface
    palette.buttonText: Theme.ink
    palette.light: Theme.surface
    palette.midlight: Theme.sidebar
    palette.mid: Theme.selection
    palette.dark: Theme.textFaint
    palette.highlight: Theme.selection
    palette.highlightedText: Theme.ink
    palette.placeholderText: Theme.textFaint

    // The page area: its size is what the pages below read for their columns.
    Item {
        id: pageArea
        objectName: "main.pageArea"
        anchors.fill: parent
        ContentSize.width: width
        ContentSize.height: height
        VocabularyHost { id: vocabularyHost; objectName: "main.vocabulary"; anchors.fill: parent }
    }

    menuBar: MenuBar {
        Menu {
            title: "Orlatch"
            MenuItem { objectName: "menu.new"; text: qsTr("新录制"); onTriggered: window.commands.newRecording() }
            MenuItem { objectName: "menu.import"; text: qsTr("导入文件…"); onTriggered: importDialog.open() }
            MenuItem { objectName: "menu.vocabulary"; text: qsTr("词库"); onTriggered: vocabularyHost.show() }
            MenuSeparator {}
            MenuItem { objectName: "menu.updates"; text: qsTr("检查更新…"); onTriggered: window.commands.checkForUpdates() }
            MenuItem { objectName: "menu.settings"; text: qsTr("设置…"); onTriggered: window.commands.showSettings() }
            MenuSeparator {}
            MenuItem { objectName: "menu.quit"; text: qsTr("退出 Orlatch"); onTriggered: window.commands.quit() }
        }
        Menu {
            title: qsTr("帮助")
            MenuItem { objectName: "menu.help"; text: qsTr("Orlatch 使用说明"); onTriggered: window.commands.showHelp() }
            MenuSeparator {}
            MenuItem { objectName: "menu.contact"; text: qsTr("联系我们 / 报告问题…"); onTriggered: window.commands.contactSupport() }
            MenuItem { objectName: "menu.notes"; text: qsTr("更新说明"); onTriggered: window.commands.openReleaseNotes() }
        }
    }

    Shortcut { sequence: StandardKey.New; onActivated: window.commands.newRecording() }
    Shortcut { sequence: StandardKey.Open; onActivated: importDialog.open() }
    Shortcut { sequence: "Ctrl+?"; onActivated: window.commands.showHelp() }
    Shortcut { sequence: "Ctrl+,"; onActivated: window.commands.showSettings() }
    Shortcut { sequence: StandardKey.Quit; onActivated: window.commands.quit() }

    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: qsTr("选音频或视频文件，可以一次选几个")
        acceptLabel: qsTr("导入")
        fileMode: FileDialog.OpenFiles
        nameFilters: [qsTr("音频或视频") + " (*.m4a *.mp3 *.wav *.aac *.flac *.ogg *.opus *.mp4 *.mov *.mkv *.webm *.avi)"]
        onAccepted: window.commands.importFiles(selectedFiles)
    }
}
