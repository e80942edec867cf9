import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Onboarding
import Orlatch.Record

// The app's one window: the sidebar, a hairline and the page the route
// chooses; media files dropped on it are queued for import; the app's
// questions show over it. The menu commands and their shortcuts are here.
ApplicationWindow {
    id: window
    objectName: "main"
    required property var commands
    required property var view

    title: "Orlatch"
    width: 1000
    height: 680
    minimumWidth: 860
    minimumHeight: 560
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

    RowLayout {
        anchors.fill: parent
        spacing: 0
        enabled: !window.view.guideDue

        Sidebar {
            id: sidebar
            model: window.view.sidebar
            Layout.preferredWidth: 256
            Layout.fillHeight: true
        }
        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.line }

        // The page area: its size is what the pages below read for their columns.
        Item {
            id: pageArea
            objectName: "main.pageArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            ContentSize.width: width
            ContentSize.height: height

            StepLoader {
                id: page
                objectName: "main.page"
                anchors.fill: parent
                // Each page's file is read when it is first shown, so the window's first frame waits for
                // none but its own. A new key makes a new page, so each recording or series starts with
                // fresh view state. A recording's page is made a little each frame; what it is opened
                // at (a moment, a search) waits in the model until the page says it is on screen.
                property string key: window.view.pageKey
                // The first page is made once the loader is complete: the key takes its first value
                // before that, and a page asked for then was made and dropped at once (at every start).
                property bool complete: false
                onKeyChanged: if (complete) show()
                Component.onCompleted: { complete = true; show() }
                function show() {
                    const files = {
                        record: "WindowRecordPage.qml", session: "WindowSessionPage.qml", series: "WindowSeriesPage.qml",
                        vocabulary: "WindowVocabularyPage.qml", settings: "WindowSettingsPage.qml",
                        askAll: "WindowAskPage.qml", help: "WindowHelpPage.qml"
                    }
                    const file = files[window.view.page]
                    // A page still half made is finished before it goes (the kit's loader does), so that
                    // none is left on screen. A recording's view keeps the page it was made for, also
                    // while it is taken down after the route moved on.
                    if (window.view.page === "session")
                        open(Qt.resolvedUrl(file), { view: window.view, page: window.view.sessionPane }, true)
                    else if (file)
                        open(Qt.resolvedUrl(file), { view: window.view }, false)
                    else
                        open(Qt.resolvedUrl("PlaceholderPage.qml"), { objectName: "page." + window.view.page, text: window.view.placeholder }, false)
                }
                // A second after the page came on screen, what is left of its making is finished at once: Qt
                // now and then leaves a part made a little at a time unfinished (a text field in the page's
                // head, under the offscreen platform), and the loader would be never ready nor its half-made
                // page taken away. Not at once: the rest of the page (its head) is then made a little each
                // frame too, where finishing it in one go held the main thread 55–90 ms on a busy machine.
                Connections {
                    target: window.view.page === "session" ? window.view.sessionPane : null
                    function onAppearing() { unfinished.restart() }
                }
                Timer {
                    id: unfinished
                    interval: 1000
                    onTriggered: page.finish()
                }
            }
        }
    }
    DropArea {
        objectName: "main.drop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (drop) => {
            if (window.view.dropFiles(drop.urls))
                drop.accept(Qt.CopyAction)
        }
    }

    // The one-time hints over the whole window, then the first-run guide over everything.
    SpotlightHost {
        anchors.fill: parent
        center: window.view.spotlight
        visible: !window.view.guideDue
    }
    Loader {
        id: guide
        objectName: "main.guide"
        anchors.fill: parent
        active: window.view.guideDue
        focus: active
        Component.onCompleted: setSource("WindowGuide.qml", { view: window.view })
    }

    OnFirstUse {
        wanted: window.view.outline.open
        file: Qt.resolvedUrl("WindowOutlineSheet.qml")
        properties: ({ outline: window.view.outline })
    }
    OnFirstUse {
        wanted: window.view.alert.showing
        file: Qt.resolvedUrl("AlertPopup.qml")
        properties: ({ alert: window.view.alert })
    }

    Component.onCompleted: {
        KeyReach.follow(window)  // what Tab reaches scrolls into view
        window.view.appeared()
    }
    // The guide keeps the keyboard while it is up, also once the window comes to the front.
    onActiveChanged: if (active && guide.item) guide.item.forceActiveFocus()

    // The menus' items are made when each first opens: the first frame shows their titles only.
    menuBar: MenuBar {
        PlainMenu {
            objectName: "menuBar.app"
            title: "Orlatch"
            later: Component {
                Item {
                    PlainMenuItem { objectName: "menu.new"; text: qsTr("新录制"); onTriggered: window.commands.newRecording() }
                    PlainMenuItem { objectName: "menu.import"; text: qsTr("导入文件…"); onTriggered: importDialog.open() }
                    PlainMenuItem { objectName: "menu.vocabulary"; text: qsTr("词库"); onTriggered: window.view.sidebar.openPage("vocabulary") }
                    MenuSeparator {}
                    PlainMenuItem { objectName: "menu.updates"; text: qsTr("检查更新…"); onTriggered: window.commands.checkForUpdates() }
                    PlainMenuItem { objectName: "menu.settings"; text: qsTr("设置…"); onTriggered: window.commands.showSettings() }
                    MenuSeparator {}
                    PlainMenuItem { objectName: "menu.quit"; text: qsTr("退出 Orlatch"); onTriggered: window.commands.quit() }
                }
            }
        }
        PlainMenu {
            objectName: "menuBar.help"
            title: qsTr("帮助")
            later: Component {
                Item {
                    PlainMenuItem { objectName: "menu.help"; text: qsTr("Orlatch 使用说明"); onTriggered: window.commands.showHelp() }
                    MenuSeparator {}
                    PlainMenuItem { objectName: "menu.contact"; text: qsTr("联系我们 / 报告问题…"); onTriggered: window.commands.contactSupport() }
                    PlainMenuItem { objectName: "menu.notes"; text: qsTr("更新说明"); onTriggered: window.commands.openReleaseNotes() }
                }
            }
        }
    }

    Shortcut { sequence: StandardKey.New; onActivated: window.commands.newRecording() }
    Shortcut { sequence: StandardKey.Open; onActivated: importDialog.open() }
    Shortcut { sequence: "Ctrl+?"; onActivated: window.commands.showHelp() }
    Shortcut { sequence: "Ctrl+,"; onActivated: window.commands.showSettings() }
    Shortcut { sequence: StandardKey.Quit; onActivated: window.commands.quit() }
    Shortcut { objectName: "shortcut.search"; sequence: "Ctrl+K"; onActivated: sidebar.focusSearch() }

    OpenFilesDialog {
        id: importDialog
        dialogName: "importDialog"
        title: qsTr("选音频或视频文件，可以一次选几个")
        acceptLabel: qsTr("导入")
        nameFilters: [qsTr("音频或视频") + " (*.m4a *.mp3 *.wav *.aac *.flac *.ogg *.opus *.mp4 *.mov *.mkv *.webm *.avi)"]
        onPicked: (files) => window.commands.importFiles(files)
    }
}
