import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Onboarding
import Orlatch.Record

// The record page while nothing records: what to record, its options, the
// sound check, a failed start, Start, imports, the permission line and tips.
Item {
    id: page
    required property var setup

    objectName: "recordSetup"

    // The tips' one-time hint: a moment after the page comes, the header is brought into view and the hint asked for.
    Timer {
        id: tipsHint
        interval: 200
        onTriggered: {
            if (!page.setup.tipsHintDue)
                return
            const bottom = tipsHeader.mapToItem(column, 0, tipsHeader.height).y + column.y + 24
            if (bottom > scroll.contentY + scroll.height)
                scroll.contentY = Math.max(0, Math.min(scroll.contentHeight - scroll.height, bottom - scroll.height))
            page.setup.requestTipsHint()
        }
    }
    Component.onCompleted: if (page.setup.tipsHintDue) tipsHint.start()
    Component.onDestruction: page.setup.withdrawTipsHint()

    Flickable {
        id: scroll
        objectName: "recordSetup.scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.implicitHeight + Theme.space.xxl
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // A click on empty space takes the keyboard out of any field (Return then starts).
        MouseArea {
            objectName: "recordSetup.background"
            width: scroll.width
            height: Math.max(scroll.height, scroll.contentHeight)
            onClicked: page.forceActiveFocus()
        }

        ColumnLayout {
            id: column
            objectName: "recordSetup.column"
            x: (scroll.width - width) / 2
            y: page.setup ? Theme.space.xxl + page.setup.topInset(page.height) : 0
            width: Math.min(page.setup.columnWidth(scroll.width), scroll.width) - 2 * Theme.space.xl
            spacing: 0

            Text {
                text: qsTr("录一场分享")
                textFormat: Text.PlainText
                font: Theme.pageTitle
                color: Theme.ink
            }
            Text {
                Layout.topMargin: 6
                Layout.fillWidth: true
                text: qsTr("开始后可以把这个窗口关掉，录音在托盘里继续。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.system(13.5)
                color: Theme.textTertiary
            }
            EvenRow {
                objectName: "recordSetup.cards"
                Layout.topMargin: 24
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: page.setup.cardRows
                    delegate: SourceCard {
                        required property var row
                        objectName: "sourceCard." + row.source
                        symbol: row.symbol
                        title: row.title
                        detail: row.detail
                        captures: row.captures
                        isOn: row.isOn
                        onClicked: page.setup.chooseSource(row.source)
                    }
                }
            }
            Text {
                objectName: "recordSetup.zoomNote"
                visible: page.setup.online
                Layout.topMargin: 10
                Layout.fillWidth: true
                text: qsTr("Zoom、Google Meet、Teams、Webex、Slack、Discord……什么会议都能录：录的是这台电脑放出来的声音，不用装插件。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.system(12)
                color: Theme.textTertiary
            }
            FlowRow {
                objectName: "recordSetup.options"
                Layout.topMargin: 14
                Layout.fillWidth: true
                spacing: 6
                // Three a row where each pill's title and value (its short form, if it has one) fit
                // a third of the row, as Chinese does even at the smallest window; else two.
                columns: {
                    // The page's column width, worked out as the column's own (the row's follows it).
                    const row = Math.min(page.setup.columnWidth(scroll.width), scroll.width) - 2 * Theme.space.xl
                    const cell = (row - 2 * columnSpacing) / 3
                    for (const o of page.setup.options) {
                        const value = o.short && o.short.length > 0 ? o.short : (o.value || "")
                        if (PillMetrics.textWidth(o.title) + PillMetrics.textWidth(value) + 52 > cell)
                            return 2
                    }
                    return 3
                }
                columnSpacing: 10
                Repeater {
                    model: page.setup.optionRows
                    delegate: Loader {
                        id: slot
                        required property var row
                        readonly property var modelData: row
                        readonly property double reserveWidth: item ? item.reserveWidth : 0
                        objectName: "option." + modelData.id
                        sourceComponent: modelData.type === "menu" ? menuFace
                                       : modelData.type === "toggle" ? toggleFace : buttonFace
                        Component {
                            id: menuFace
                            OptionMenu {
                                objectName: "option." + slot.modelData.id + ".pill"
                                width: slot.width
                                symbol: slot.modelData.symbol
                                title: slot.modelData.title
                                value: slot.modelData.value
                                shortValue: slot.modelData.short
                                reserve: slot.modelData.reserve
                                menuTitle: slot.modelData.id === "language" ? qsTr("识别语言")
                                         : slot.modelData.id === "sound" ? qsTr("录谁的声音")
                                         : slot.modelData.title
                                rows: slot.modelData.id === "language" ? page.setup.languageRows
                                    : slot.modelData.id === "mic" ? page.setup.micRows
                                    : slot.modelData.id === "sound" ? page.setup.soundRows
                                    : page.setup.screenRows
                                extraRows: slot.modelData.id === "sound" ? [{label: qsTr("添加其他 App…"), action: "other"}] : []
                                onOpening: if (slot.modelData.id === "sound") page.setup.refreshAppChoices()
                                onChosen: (value) => {
                                    const id = slot.modelData.id
                                    if (id === "language") page.setup.chooseLocale(value)
                                    else if (id === "mic") page.setup.chooseMic(value)
                                    else if (id === "sound") page.setup.chooseApp(value)
                                    else page.setup.chooseScreen(value === "on")
                                }
                                onExtra: page.setup.chooseOtherApp()
                                HoverHandler { onHoveredChanged: if (hovered && slot.modelData.id === "sound") page.setup.refreshAppChoices() }
                            }
                        }
                        Component {
                            id: toggleFace
                            OptionToggle {
                                objectName: "option." + slot.modelData.id + ".pill"
                                width: slot.width
                                symbol: slot.modelData.symbol
                                title: slot.modelData.title
                                isOn: !slot.modelData.dim
                                help: slot.modelData.help
                                onToggled: page.setup.toggleSlides()
                            }
                        }
                        Component {
                            id: buttonFace
                            OptionButton {
                                objectName: "option." + slot.modelData.id + ".pill"
                                width: slot.width
                                symbol: slot.modelData.symbol
                                title: slot.modelData.title
                                value: slot.modelData.value
                                dim: slot.modelData.dim
                                reserve: slot.modelData.reserve
                                help: slot.modelData.help
                                onClicked: page.setup.editOutline()
                            }
                        }
                    }
                }
            }
            // Made when a Bluetooth microphone is first chosen.
            OnFirstUse {
                objectName: "recordSetup.bluetooth"
                wanted: page.setup.bluetoothWarning
                visible: page.setup.bluetoothWarning
                Layout.topMargin: 10
                Layout.fillWidth: true
                sourceComponent: Component {
                    Text {
                        text: qsTr("用蓝牙耳机的麦克风时，耳机里的声音会变差，转写也会差一些（系统切到通话模式）。只听不说的话，建议换成电脑自带的麦克风。")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.system(12)
                        color: Theme.brandText
                    }
                }
            }
            Text {
                objectName: "recordSetup.speechNote"
                visible: text.length > 0
                Layout.topMargin: 10
                Layout.fillWidth: true
                text: page.setup.speechNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.system(12)
                color: Theme.brandText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Loader {
                Layout.topMargin: 16
                Layout.fillWidth: true
                active: page.setup.soundCheck !== null
                sourceComponent: SoundCheckPanelView { check: page.setup.soundCheck }
            }
            ErrorCard {
                objectName: "recordSetup.error"
                visible: page.setup.errorMessage.length > 0
                Layout.topMargin: 16
                Layout.fillWidth: true
                message: page.setup.errorMessage
                settingsURL: page.setup.errorSettings
                buttonTitle: page.setup.errorButtonTitle
                onOpenSettings: (url) => page.setup.openSettings(url)
            }
            Rectangle {
                id: startButton
                objectName: "recordSetup.start"
                readonly property bool enabled_: page.setup.canStart
                Layout.topMargin: 22
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                radius: 10
                color: Theme.ink
                opacity: enabled_ ? 1 : 0.5
                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    Item {
                        width: 16; height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            anchors.centerIn: parent
                            width: 16; height: 16; radius: 8
                            color: "transparent"
                            border.width: 3
                            border.color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.3)
                        }
                        Rectangle { anchors.centerIn: parent; width: 10; height: 10; radius: 5; color: Theme.brand }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("开始录制")
                        textFormat: Text.PlainText
                        font: Theme.system(15, Font.Medium)
                        color: Theme.onInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.setup.hotKeyText
                        textFormat: Text.PlainText
                        font: Theme.system(12, Font.Medium)
                        color: Theme.onInk
                        opacity: 0.5
                    }
                }
                Pressable {
                    objectName: "recordSetup.start.press"
                    anchors.fill: parent
                    anchors.margins: -3
                    enabled: startButton.enabled_
                    name: qsTr("开始录制")
                    description: page.setup.hotKeyText
                    ringRadius: 12
                    onActivated: page.setup.start()
                }
            }
            Row {
                objectName: "recordSetup.importRow"
                Layout.topMargin: 16
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                SymbolIcon {
                    name: "square.and.arrow.down"
                    width: 11.5; height: 11.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.textTertiary
                }
                Text {
                    text: qsTr("已经有录好的音频或视频？拖进窗口，或")
                    textFormat: Text.PlainText
                    font: Theme.system(13)
                    color: Theme.textTertiary
                }
                LinkButton {
                    objectName: "recordSetup.chooseFiles"
                    text: qsTr("选择文件")
                    QuickTip.text: qsTr("网课视频、手机录音、下载的分享都行。在这台电脑上转写，用上面选的识别语言和提纲；视频会一起存下来，可以播放、截取幻灯片")
                    onClicked: page.setup.chooseFiles()
                }
                Text {
                    text: qsTr("，或")
                    textFormat: Text.PlainText
                    font: Theme.system(13)
                    color: Theme.textTertiary
                }
                LinkButton {
                    objectName: "recordSetup.pasteLink"
                    text: qsTr("粘贴链接")
                    QuickTip.text: qsTr("YouTube 等视频网站的回放：下载声音后在这台电脑上转写")
                    onClicked: page.setup.pasteLink()
                }
            }
            ColumnLayout {
                objectName: "recordSetup.processing"
                visible: page.setup.processing.shown
                Layout.topMargin: 16
                Layout.fillWidth: true
                spacing: 12
                Row {
                    leftPadding: 2
                    spacing: 8
                    Text {
                        text: qsTr("正在处理")
                        textFormat: Text.PlainText
                        font: Theme.system(13, Font.DemiBold)
                        color: Theme.ink
                    }
                    Text {
                        objectName: "recordSetup.processingCount"
                        visible: text.length > 0
                        text: page.setup.processing.countText
                        textFormat: Text.PlainText
                        font: Theme.system(12.5)
                        color: Theme.textTertiary
                    }
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 10
                    rowSpacing: 10
                    Repeater {
                        model: page.setup.processing.cards
                        delegate: ProcessingCardView {
                            required property var modelData
                            card: modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 10
                            Layout.alignment: Qt.AlignTop
                            onPressed: (id) => page.setup.processing.press(id)
                        }
                    }
                }
            }
            PermissionLineView {
                Layout.topMargin: 22
                Layout.fillWidth: true
                permission: page.setup.permission
            }
            Item {
                id: tipsHeader
                objectName: "recordTips"
                Layout.topMargin: 10
                Layout.fillWidth: true
                implicitHeight: tipsToggle.implicitHeight
                Row {
                    id: tipsToggle
                    // The hint points here: the words and the chevron.
                    Spotlight.anchor: "recordTips"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 5
                    Text {
                        text: qsTr("录制前要知道的几件事")
                        textFormat: Text.PlainText
                        font: Theme.system(12.5)
                        color: Theme.textTertiary
                    }
                    SymbolIcon {
                        name: "chevron.down"
                        width: 9; height: 9
                        anchors.verticalCenter: parent.verticalCenter
                        rotation: page.setup.showTips ? 0 : -90
                        color: Theme.textTertiary
                        Behavior on rotation { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                    }
                }
                Pressable {
                    objectName: "recordTips.press"
                    anchors.fill: tipsToggle
                    anchors.margins: -3
                    name: qsTr("录制前要知道的几件事")
                    checkable: true
                    checked: page.setup.showTips
                    ringRadius: 4
                    onActivated: page.setup.toggleTips()
                }
            }
            // Shut at start: its rows (long wrapped texts) are made when the list first opens.
            OnFirstUse {
                objectName: "recordSetup.tips"
                wanted: page.setup.showTips
                visible: page.setup.showTips
                Layout.topMargin: 12
                Layout.fillWidth: true
                sourceComponent: Component {
                    ColumnLayout {
                        spacing: 6
                        Repeater {
                            model: page.setup.tips
                            delegate: RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: Theme.space.s
                                Item {
                                    Layout.preferredWidth: 14
                                    Layout.preferredHeight: 14
                                    Layout.alignment: Qt.AlignTop
                                    SymbolIcon { anchors.centerIn: parent; width: 11; height: 11; name: modelData.symbol; color: Theme.textSecondary }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData.text
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Theme.caption
                                    color: Theme.textSecondary
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The sheets are made when they first open.
    OnFirstUse {
        wanted: page.setup.outlineSheet.open
        file: Qt.resolvedUrl("OutlineSheetView.qml")
        properties: ({ outline: page.setup.outlineSheet })
    }
    OnFirstUse {
        wanted: page.setup.linkSheet.open
        file: Qt.resolvedUrl("LinkSheetView.qml")
        properties: ({ links: page.setup.linkSheet })
    }
    OnFirstUse {
        wanted: page.setup.choosingApp
        file: Qt.resolvedUrl("AppChooser.qml")
        properties: ({ setup: page.setup })
    }
    OpenFilesDialog {
        id: files
        dialogName: "recordSetup.files"
        title: qsTr("选音频或视频文件，可以一次选几个")
        acceptLabel: qsTr("导入")
        nameFilters: [qsTr("音频或视频") + " (*.m4a *.mp3 *.wav *.aac *.flac *.ogg *.opus *.mp4 *.mov *.mkv *.webm *.m4v)"]
        onPicked: (chosen) => page.setup.importFiles(chosen)
    }
    Connections {
        target: page.setup
        function onFilesRequested() { files.open() }
    }
    // Return starts, unless a text field has the keys (the sidebar's search among them).
    PageKey {
        sequences: ["Return", "Enter"]
        when: page.setup.canStart && !page.setup.linkSheet.open && !page.setup.outlineSheet.open
        onActivated: page.setup.start()
    }
}
