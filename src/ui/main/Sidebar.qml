import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The left column: new recording, search, ask all, the recordings by day or
// the search results, the series, the recording in progress, a newer release
// and the footer pages.
Rectangle {
    id: sidebar
    required property var model
    property alias searchField: search

    objectName: "sidebar"
    color: Theme.sidebar

    function focusSearch() { search.forceActiveFocus() }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        spacing: 0

        Item { Layout.preferredHeight: 14 }
        NewRecordingButton { sidebar: sidebar.model; Layout.fillWidth: true; Layout.bottomMargin: 8 }

        Rectangle {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            implicitHeight: 30
            radius: 8
            color: Theme.track
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 7
                SymbolIcon { width: 11.5; height: 11.5; name: "text.magnifyingglass"; color: Theme.textTertiary }
                TextField {
                    id: search
                    objectName: "sidebar.search"
                    Layout.fillWidth: true
                    placeholderText: qsTr("搜索录音和内容")
                    placeholderTextColor: Theme.textFaint
                    text: sidebar.model.query
                    onTextEdited: sidebar.model.query = text
                    font: Theme.system(12.5)
                    color: Theme.ink
                    background: null
                    padding: 0
                    Accessible.name: qsTr("搜索录音和内容")
                    Keys.onEscapePressed: sidebar.model.query = ""
                }
                Text {
                    objectName: "sidebar.clearSearch"
                    visible: sidebar.model.isSearching
                    text: "✕"
                    textFormat: Text.PlainText
                    font: Theme.system(10)
                    color: Theme.textFaint
                    Pressable {
                        objectName: "sidebar.clearSearch.press"
                        anchors.fill: parent
                        anchors.margins: -4
                        name: qsTr("清空搜索")
                        ringRadius: 4
                        onActivated: { sidebar.model.query = ""; search.forceActiveFocus() }
                    }
                }
                Text {
                    visible: !sidebar.model.isSearching && !search.activeFocus
                    text: sidebar.model.searchKey
                    textFormat: Text.PlainText
                    font: Theme.system(10.5, Font.Medium)
                    color: Theme.textFaint
                }
            }
        }

        FooterItem {
            objectName: "sidebar.askAll"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            symbol: "sparkles"
            title: qsTr("问所有录音")
            isOn: sidebar.model.route === "askAll"
            onClicked: sidebar.model.openPage("askAll")
        }

        ListView {
            id: list
            objectName: "sidebar.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 1
            topMargin: 6
            bottomMargin: 6
            boundsBehavior: Flickable.StopAtBounds
            model: sidebar.model.rows
            header: Column {
                width: list.width
                AskAIRow {
                    objectName: "sidebar.askRow"
                    width: parent.width
                    visible: sidebar.model.askQuestion.length > 0
                    question: sidebar.model.askQuestion
                    onClicked: sidebar.model.askAI()
                }
                Item { width: 1; height: sidebar.model.askQuestion.length > 0 ? 4 : 0 }
            }
            delegate: Loader {
                required property var row
                required property string kind
                width: list.width
                sourceComponent: ({label: labelRow, session: sessionRow, seriesHeader: seriesHeaderRow,
                                   series: seriesRow, empty: emptyRow})[kind] ?? null
            }
        }

        Rectangle {
            objectName: "sidebar.recordingCard"
            visible: sidebar.model.showsRecordingCard
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            implicitHeight: cardRow.implicitHeight + 20
            radius: 9
            color: Theme.surface
            border.color: Theme.line
            RowLayout {
                id: cardRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: Theme.brand }
                ColumnLayout {
                    spacing: 1
                    Text { text: Names.alone(sidebar.model.recordingTitle); textFormat: Text.PlainText; font: Theme.system(11, Font.DemiBold); color: Theme.brand }
                    Text {
                        text: sidebar.model.recordingCardLine
                        textFormat: Text.PlainText
                        font: Theme.monoDigits(12.5, Font.Medium)
                        color: Theme.ink
                    }
                }
                Item { Layout.fillWidth: true }
            }
            Pressable {
                objectName: "sidebar.recordingCard.press"
                anchors.fill: parent
                name: sidebar.model.recordingTitle + " " + sidebar.model.recordingCardLine
                ringRadius: 9
                onActivated: sidebar.model.openRecord()
            }
        }

        UpdateCard {
            visible: sidebar.model.update.version !== undefined
            sidebar: sidebar.model
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: -10
            Layout.rightMargin: -10
            implicitHeight: 1
            color: Theme.lineSoft
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 1
            FooterItem {
                objectName: "sidebar.vocabulary"
                Layout.fillWidth: true
                symbol: "doc.text"
                title: qsTr("词库")
                isOn: sidebar.model.route === "vocabulary"
                detail: sidebar.model.vocabularyCount
                onClicked: sidebar.model.openPage("vocabulary")
            }
            FooterItem {
                objectName: "sidebar.settings"
                Layout.fillWidth: true
                symbol: "ellipsis"
                title: qsTr("设置")
                isOn: sidebar.model.route === "settings"
                onClicked: sidebar.model.openPage("settings")
            }
            FooterItem {
                objectName: "sidebar.help"
                Layout.fillWidth: true
                symbol: "circle"
                title: qsTr("帮助")
                isOn: sidebar.model.route === "help"
                onClicked: sidebar.model.openPage("help")
            }
        }
    }

    Component {
        id: seriesHeaderRow
        Item {
            height: 36
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 16
                anchors.bottomMargin: 4
                Text { text: qsTr("系列"); textFormat: Text.PlainText; font: Theme.eyebrow; color: Theme.textTertiary }
                Item { Layout.fillWidth: true }
                Text {
                    text: "⌄"
                    textFormat: Text.PlainText
                    font: Theme.system(11, Font.DemiBold)
                    color: Theme.textTertiary
                    rotation: sidebar.model.seriesOpen ? 0 : -90
                    Behavior on rotation { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                }
            }
            Pressable {
                objectName: "sidebar.seriesHeader"
                anchors.fill: parent
                anchors.topMargin: 12
                name: qsTr("系列")
                checkable: true
                checked: sidebar.model.seriesOpen
                onActivated: sidebar.model.toggleSeries()
            }
        }
    }
    Component {
        id: seriesRow
        SeriesItem {
            objectName: "sidebar.series." + parent.row.name
            name: parent.row.name
            count: parent.row.count
            isOn: parent.row.selected
            onClicked: sidebar.model.openSeries(name)
        }
    }
    Component {
        id: emptyRow
        Text {
            objectName: "sidebar.empty"
            topPadding: 24
            leftPadding: 12
            rightPadding: 12
            text: qsTr("还没有录音。\n录完的会出现在这里。")
            textFormat: Text.PlainText
            font: Theme.system(12)
            lineHeight: 1.25
            color: Theme.textTertiary
        }
    }
    Component {
        id: labelRow
        GroupLabel { text: parent.row.text }
    }
    Component {
        id: sessionRow
        SessionItem {
            entry: parent.row
            onClicked: sidebar.model.isSearching ? sidebar.model.openResult(entry.id) : sidebar.model.openSession(entry.id)
            onMenuRequested: if (!sidebar.model.isSearching) sidebar.openMenu(entry.id, hovered ? null : menuAnchor)
        }
    }

    // The recording's context menu, with the series menu as its submenu.
    property string menuID: ""
    property var menuState: ({})
    // At the pointer, or below `anchor` when the keyboard asked.
    function openMenu(id, anchor) {
        menuID = id
        menuState = model.seriesMenu(id)
        if (anchor)
            rowMenu.popup(anchor, 0, anchor.height)
        else
            rowMenu.popup()
    }
    PlainMenu {
        id: rowMenu
        objectName: "sidebar.rowMenu"
        PlainMenu {
            id: seriesMenu
            objectName: "sidebar.seriesMenu"
            title: sidebar.menuState.label || ""
            Instantiator {
                model: sidebar.menuState.items || []
                delegate: PlainMenuItem {
                    required property var modelData
                    objectName: "seriesMenu.item." + modelData.name
                    text: modelData.title
                    onTriggered: sidebar.model.chooseSeries(sidebar.menuID, modelData.name)
                }
                onObjectAdded: (index, object) => seriesMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => seriesMenu.removeItem(object)
            }
            MenuSeparator { visible: (sidebar.menuState.items || []).length > 0 }
            PlainMenuItem {
                objectName: "seriesMenu.new"
                text: qsTr("新建系列…")
                onTriggered: sidebar.model.newSeries(sidebar.menuID)
            }
            PlainMenuItem {
                objectName: "seriesMenu.remove"
                visible: sidebar.menuState.canRemove === true
                height: visible ? implicitHeight : 0
                text: qsTr("移出系列")
                onTriggered: sidebar.model.removeFromSeries(sidebar.menuID)
            }
        }
        PlainMenuItem {
            objectName: "rowMenu.reveal"
            text: qsTr("在文件管理器中显示")
            onTriggered: sidebar.model.reveal(sidebar.menuID)
        }
        MenuSeparator {}
        PlainMenuItem {
            objectName: "rowMenu.trash"
            text: qsTr("移到回收站…")
            onTriggered: sidebar.model.requestDelete(sidebar.menuID)
        }
    }
}
