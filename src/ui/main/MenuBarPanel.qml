import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The panel the tray icon opens: start a recording from anywhere, or follow and
// control the one that runs; the newest recordings and the app's links below.
Window {
    id: panel
    objectName: "menuBarPanel"
    required property var model
    readonly property var vm: model

    // A window the window manager knows, not an X popup beside it: when it goes, the
    // manager hands the keyboard back to the window that had it, so that window's
    // keys (Ctrl+N) still act.
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 340
    height: content.implicitHeight + 28
    // The ground and the text take the same appearance, so neither vanishes on the other.
    color: Theme.background
    onActiveChanged: if (!active) close()
    onClosing: if (active) vm.handBackKeys()
    // Escape closes it, from any of its controls.
    Shortcut { sequence: "Escape"; onActivated: panel.close() }

    ColumnLayout {
        id: content
        x: 16
        y: 14
        width: parent.width - 32
        spacing: Theme.space.m

        // The idle face: the three sources.
        ColumnLayout {
            objectName: "menuBarPanel.idle"
            visible: !panel.vm.busy
            Layout.fillWidth: true
            spacing: Theme.space.s
            Text {
                objectName: "menuBarPanel.title"
                Layout.leftMargin: 2
                text: qsTr("开始录制")
                textFormat: Text.PlainText
                font: Theme.headline
                color: Theme.ink
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space.s
                Repeater {
                    model: panel.vm.sources
                    Rectangle {
                        id: source
                        required property var modelData
                        required property int index
                        objectName: "menuBarPanel.source." + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 66
                        radius: Theme.radius.large
                        color: sourceArea.containsMouse ? Theme.hover : Theme.track
                        border.width: 1
                        border.color: modelData.isNext ? Theme.alpha(Theme.ink, 0.55) : Theme.line
                        QuickTip.text: modelData.tip
                        Text {
                            anchors.centerIn: parent
                            width: parent.width - 8
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            text: source.modelData.title
                            textFormat: Text.PlainText
                            font: Theme.system(11.5, Theme.Medium)
                            color: Theme.ink
                        }
                        Pressable {
                            id: sourceArea
                            objectName: "menuBarPanel.source.press"
                            anchors.fill: parent
                            name: source.modelData.title
                            description: source.modelData.tip
                            ringRadius: source.radius
                            onActivated: panel.vm.startSource(source.index)
                        }
                    }
                }
            }
            Text {
                objectName: "menuBarPanel.hint"
                Layout.leftMargin: 2
                Layout.rightMargin: 2
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: panel.vm.hint
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.textTertiary
            }
            Text {
                objectName: "menuBarPanel.error"
                Layout.fillWidth: true
                visible: text.length > 0
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                text: panel.vm.errorMessage
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.brandText
            }
        }

        // The busy face: the running recording.
        ColumnLayout {
            objectName: "menuBarPanel.busy"
            visible: panel.vm.busy
            Layout.fillWidth: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                spacing: 7
                Item {
                    implicitWidth: 13; implicitHeight: 13
                    Rectangle {
                        visible: panel.vm.statusMark === "recording"
                        anchors.centerIn: parent
                        width: 13; height: 13; radius: 6.5
                        color: "transparent"
                        border.width: 3
                        border.color: Theme.alpha(Theme.brand, 0.22)
                    }
                    Rectangle {
                        visible: panel.vm.statusMark === "recording"
                        anchors.centerIn: parent
                        width: 7; height: 7; radius: 3.5
                        color: Theme.brand
                    }
                    SymbolIcon {
                        visible: panel.vm.statusMark === "paused"
                        anchors.centerIn: parent
                        name: "pause.fill"
                        color: Theme.textSecondary
                        implicitWidth: 9; implicitHeight: 9
                    }
                    Spinner { visible: panel.vm.statusMark === "spinner"; anchors.centerIn: parent }
                }
                Text {
                    objectName: "menuBarPanel.status"
                    text: panel.vm.status
                    textFormat: Text.PlainText
                    font: Theme.system(12, panel.vm.statusMark === "spinner" ? Theme.Regular : Theme.Semibold)
                    color: panel.vm.statusMark === "recording" ? Theme.brand
                         : panel.vm.statusMark === "paused" ? Theme.textSecondary : Theme.textTertiary
                }
                Text {
                    objectName: "menuBarPanel.kind"
                    // A long language name gives way, the panel keeps its width.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: panel.vm.kindLine
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.textTertiary
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 10
                Text {
                    objectName: "menuBarPanel.clock"
                    text: panel.vm.clock
                    textFormat: Text.PlainText
                    font: Theme.system(32, Theme.Medium)
                    color: panel.vm.clockDimmed ? Theme.textTertiary : Theme.ink
                }
                Item { Layout.fillWidth: true }
                Row {
                    objectName: "menuBarPanel.bars"
                    Layout.alignment: Qt.AlignVCenter
                    height: 22
                    spacing: 2
                    Repeater {
                        model: panel.vm.bars
                        Rectangle {
                            required property var modelData
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3
                            height: modelData
                            radius: 1.5
                            color: Theme.textTertiary
                            Behavior on height { enabled: !Theme.reduceMotion; NumberAnimation { duration: 100; easing.type: Easing.Linear } }
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.lineSoft }
            // The older text dimmed above the newest, at most four lines together.
            ColumnLayout {
                objectName: "menuBarPanel.live"
                Layout.fillWidth: true
                Layout.topMargin: 9
                Layout.bottomMargin: 9
                Layout.minimumHeight: 66
                spacing: 3
                Text {
                    objectName: "menuBarPanel.liveOlder"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: panel.vm.liveOlder.length > 0 ? "……" + panel.vm.liveOlder : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Theme.system(13)
                    color: Theme.textTertiary
                }
                Text {
                    objectName: "menuBarPanel.liveNewest"
                    Layout.fillWidth: true
                    text: panel.vm.liveNewest
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font: Theme.system(13)
                    color: Theme.ink
                }
                Item { Layout.fillHeight: true }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.lineSoft }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                spacing: 14
                Text {
                    visible: text.length > 0
                    text: panel.vm.slidesText
                    textFormat: Text.PlainText
                    font: Theme.system(12); color: Theme.textTertiary
                }
                RowLayout {
                    spacing: 5
                    SymbolIcon { name: "flag"; color: Theme.textTertiary; implicitWidth: 10; implicitHeight: 10 }
                    Text {
                        objectName: "menuBarPanel.marks"
                        text: panel.vm.marksText
                        textFormat: Text.PlainText
                        font: Theme.system(12); color: Theme.textTertiary
                    }
                }
                Text {
                    objectName: "menuBarPanel.disk"
                    visible: text.length > 0
                    text: panel.vm.diskText
                    textFormat: Text.PlainText
                    font: Theme.system(12); color: Theme.textTertiary
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "menuBarPanel.captions"
                    visible: panel.vm.showsCaptionSwitch
                    enabled: panel.vm.canPause
                    opacity: enabled ? 1 : 0.4
                    text: panel.vm.captionsTitle
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: panel.vm.captionsOpen ? Theme.brandText : Theme.textTertiary
                    QuickTip.text: qsTr("在屏幕上浮一个实时字幕窗，可以显示原文、译文或双语")
                    Pressable {
                        objectName: "menuBarPanel.captions.press"
                        anchors.fill: parent
                        anchors.margins: -3
                        enabled: parent.enabled
                        name: panel.vm.captionsTitle
                        description: qsTr("在屏幕上浮一个实时字幕窗，可以显示原文、译文或双语")
                        checkable: true
                        checked: panel.vm.captionsOpen
                        ringRadius: 4
                        onActivated: panel.vm.toggleCaptions()
                    }
                }
            }
            Repeater {
                model: panel.vm.notices
                Text {
                    required property string modelData
                    objectName: "menuBarPanel.notice"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    wrapMode: Text.Wrap
                    text: modelData
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.brandText
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space.s
                Repeater {
                    model: [
                        { name: "mark", word: qsTr("标记"), symbol: "flag", tip: panel.vm.markTip, on: panel.vm.canMark },
                        { name: "pause", word: panel.vm.pauseTitle, symbol: panel.vm.pauseSymbol, tip: panel.vm.pauseTip, on: panel.vm.canPause },
                        { name: "stop", word: qsTr("停止"), symbol: "stop.fill", tip: "", on: panel.vm.canStop }
                    ]
                    Rectangle {
                        id: action
                        required property var modelData
                        objectName: "menuBarPanel." + modelData.name
                        readonly property bool isStop: modelData.name === "stop"
                        readonly property bool isMark: modelData.name === "mark"
                        enabled: modelData.on
                        opacity: enabled ? 1 : 0.4
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 36
                        radius: 9
                        color: isStop ? Theme.ink : isMark ? Theme.brandSoft : Theme.fill
                        QuickTip.text: modelData.tip
                        Row {
                            anchors.centerIn: parent
                            spacing: 7
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: action.modelData.symbol
                                color: label.color
                                implicitWidth: 11; implicitHeight: 11
                            }
                            Text {
                                id: label
                                text: action.modelData.word
                                textFormat: Text.PlainText
                                font: Theme.system(13.5, Theme.Medium)
                                color: action.isStop ? Theme.onInk : action.isMark ? Theme.brandText : Theme.ink
                            }
                        }
                        Pressable {
                            objectName: "menuBarPanel.action.press"
                            anchors.fill: parent
                            enabled: action.enabled
                            name: action.modelData.word
                            description: action.modelData.tip
                            ringRadius: action.radius
                            onActivated: action.isStop ? panel.vm.stop() : action.isMark ? panel.vm.mark() : panel.vm.togglePause()
                        }
                    }
                }
            }
        }

        // The newest recordings.
        ColumnLayout {
            visible: panel.vm.recents.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: -8
            Layout.rightMargin: -8
            spacing: 2
            Text {
                Layout.leftMargin: 10
                Layout.bottomMargin: 2
                text: qsTr("最近")
                textFormat: Text.PlainText
                font: Theme.system(11, Theme.Semibold)
                color: Theme.secondaryLabel
            }
            Repeater {
                model: panel.vm.recents
                HoverRow {
                    id: recent
                    required property var modelData
                    required property int index
                    objectName: "menuBarPanel.recent." + index
                    Layout.fillWidth: true
                    text: modelData.title  // what a screen reader says; the row draws its own
                    onClicked: panel.vm.openRecording(modelData.id)
                    contentItem: RowLayout {
                        spacing: Theme.space.s
                        Text {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: Names.alone(recent.modelData.title)
                            textFormat: Text.PlainText
                            font: Theme.body
                            color: Theme.ink
                        }
                        Spinner { visible: recent.modelData.running }
                        Text {
                            visible: !recent.modelData.running
                            text: recent.modelData.duration
                            textFormat: Text.PlainText
                            font: Theme.system(11)
                            color: Theme.secondaryLabel
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.alpha(Theme.line, 0.6) }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: -6
            Layout.rightMargin: -6
            spacing: 2
            Repeater {
                model: [
                    { name: "open", word: qsTr("打开 Orlatch") },
                    { name: "settings", word: qsTr("设置") },
                    { name: "spacer", word: "" },
                    { name: "quit", word: qsTr("退出") }
                ]
                Rectangle {
                    id: link
                    required property var modelData
                    objectName: "menuBarPanel." + modelData.name
                    visible: modelData.name !== "spacer"
                    Layout.fillWidth: modelData.name === "spacer"
                    implicitWidth: linkText.implicitWidth + 12
                    implicitHeight: 24
                    radius: 6
                    color: linkArea.containsMouse || linkArea.pressed ? Theme.hover : "transparent"
                    Text {
                        id: linkText
                        anchors.centerIn: parent
                        text: link.modelData.word
                        textFormat: Text.PlainText
                        font: Theme.system(12.5)
                        color: link.modelData.name === "quit" ? Theme.textTertiary : Theme.textSecondary
                    }
                    Pressable {
                        id: linkArea
                        objectName: "menuBarPanel.link.press"
                        anchors.fill: parent
                        enabled: link.visible
                        name: link.modelData.word
                        ringRadius: link.radius
                        onActivated: link.modelData.name === "open" ? panel.vm.openMain()
                                 : link.modelData.name === "settings" ? panel.vm.openSettings() : panel.vm.quitApp()
                    }
                }
            }
            Item { Layout.fillWidth: true; visible: false }
        }
    }
}
