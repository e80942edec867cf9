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

        // The recordings and the series as one list and one Tab stop: Up and Down move
        // among its rows (past the day captions), Home and End (also with Ctrl) to the
        // first and the last, Page Up and Page Down by a screen; Return and Space open the
        // row, Left and Right close and open the series section, the Menu key opens a
        // recording's menu.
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
            activeFocusOnTab: hasStops
            keyNavigationEnabled: false
            currentIndex: -1
            Accessible.role: Accessible.List
            Accessible.name: sidebar.model.isSearching ? qsTr("搜索结果") : qsTr("录音和系列")

            property bool hasStops: false
            function kindAt(i) { return list.model.get(i).kind || "" }
            function isStop(i) { const k = kindAt(i); return k === "session" || k === "series" || k === "seriesHeader" }
            // The next row the keyboard can stand on from `from`, going `step`; -1 for none.
            function stopFrom(from, step) {
                for (let i = from + step; i >= 0 && i < list.count; i += step)
                    if (list.isStop(i))
                        return i
                return -1
            }
            function refreshStops() { list.hasStops = list.stopFrom(-1, 1) >= 0 }
            function go(i) {
                if (i < 0)
                    return
                list.currentIndex = i
                list.positionViewAtIndex(i, ListView.Contain)
            }
            // A screen's worth of rows on, or the last stop on the way.
            function pageFrom(from, step) {
                const start = list.itemAtIndex(from)
                let target = start ? list.indexAt(8, start.y + step * list.height) : -1
                if (target < 0)
                    return step > 0 ? list.stopFrom(list.count, -1) : list.stopFrom(-1, 1)
                return list.isStop(target) ? target : (list.stopFrom(target, step) >= 0 ? list.stopFrom(target, step)
                                                                                      : list.stopFrom(target, -step))
            }
            // Coming in with Tab: the row of the open page, else the one last stood on, else the first.
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                for (let i = 0; i < list.count; ++i)
                    if (list.isStop(i) && list.model.get(i).selected === true)
                        return list.go(i)
                if (currentIndex < 0 || !list.isStop(currentIndex))
                    list.go(list.stopFrom(-1, 1))
            }
            onCountChanged: refreshStops()
            Component.onCompleted: { refreshStops(); shownQuery = sidebar.model.query }
            // Another search (or its end) is another list: it opens at its top.
            property string shownQuery
            Connections {
                target: sidebar.model
                function onRowsChanged() {
                    list.refreshStops()
                    if (list.shownQuery !== sidebar.model.query) {
                        list.shownQuery = sidebar.model.query
                        list.currentIndex = list.activeFocus ? list.stopFrom(-1, 1) : -1
                        list.positionViewAtBeginning()
                        return
                    }
                    if (list.currentIndex >= list.count || (list.currentIndex >= 0 && !list.isStop(list.currentIndex)))
                        list.currentIndex = list.stopFrom(Math.min(list.currentIndex, list.count), -1)
                }
            }
            Keys.onPressed: (event) => {
                const at = list.currentIndex
                const kind = list.kindAt(at)
                switch (event.key) {
                case Qt.Key_Down: list.go(list.stopFrom(at, 1)); break
                case Qt.Key_Up: list.go(list.stopFrom(at, -1)); break
                case Qt.Key_Home: list.go(list.stopFrom(-1, 1)); break
                case Qt.Key_End: list.go(list.stopFrom(list.count, -1)); break
                case Qt.Key_PageDown: list.go(list.pageFrom(at, 1)); break
                case Qt.Key_PageUp: list.go(list.pageFrom(at, -1)); break
                case Qt.Key_Left:
                    if (kind === "seriesHeader" && sidebar.model.seriesOpen)
                        sidebar.model.toggleSeries()
                    else if (kind === "series")
                        list.go(list.stopFrom(-1, 1))  // the section's header
                    else
                        return
                    break
                case Qt.Key_Right:
                    if (kind === "seriesHeader" && !sidebar.model.seriesOpen)
                        sidebar.model.toggleSeries()
                    else
                        return
                    break
                default:
                    return
                }
                event.accepted = true
            }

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
            // Each row a focus scope: the current one holds the keyboard while the list has it.
            delegate: Loader {
                id: rowSlot
                required property var row
                required property string kind
                required property int index
                width: list.width
                focus: ListView.isCurrentItem
                sourceComponent: ({label: labelRow, session: sessionRow, seriesHeader: seriesHeaderRow,
                                   series: seriesRow, empty: emptyRow})[kind] ?? null
                // A row given the keyboard by other means (a screen reader's focus) becomes the current one.
                onActiveFocusChanged: if (activeFocus && list.currentIndex !== index) list.currentIndex = index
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
                focus: true
                activeFocusOnTab: false  // the list is the Tab stop
                name: qsTr("系列")
                description: qsTr("左右方向键收起、展开")
                checkable: true
                checked: sidebar.model.seriesOpen
                onActivated: sidebar.model.toggleSeries()
            }
        }
    }
    Component {
        id: seriesRow
        SeriesItem {
            inList: true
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
            id: sessionItem
            inList: true
            entry: parent.row
            onDragWanted: sidebar.model.prepareDrag(entry.id)
            Connections {
                target: sidebar
                function onDragFile(id, file) { if (id === sessionItem.entry.id) sessionItem.dragFile = file }
            }
            onClicked: sidebar.model.isSearching ? sidebar.model.openResult(entry.id) : sidebar.model.openSession(entry.id)
            onMenuRequested: if (!sidebar.model.isSearching) sidebar.openMenu(entry.id, hovered ? null : menuAnchor)
        }
    }

    // A dragged row's file, once written: its drag starts with the pointer's next move.
    signal dragFile(string id, url file)
    Connections {
        target: sidebar.model
        function onDragReady(id, file) { sidebar.dragFile(id, file) }
    }

    // The recording's context menu, with the series menu as its submenu, made when it first opens: a
    // start shows no menu, and its items were a part of the window's making.
    property string menuID: ""
    property var menuState: ({})
    // At the pointer, or below `anchor` when the keyboard asked.
    function openMenu(id, anchor) {
        menuID = id
        menuState = model.seriesMenu(id)
        rowMenuSlot.wanted = true
        const rowMenu = rowMenuSlot.item
        if (anchor)
            rowMenu.popup(anchor, 0, anchor.height)
        else
            rowMenu.popup()
    }
    OnFirstUse {
        id: rowMenuSlot
        sourceComponent: Component {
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
    }
}
