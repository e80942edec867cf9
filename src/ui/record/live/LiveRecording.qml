import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Orlatch.Kit
import Orlatch.Record
import Orlatch.Record.Live

// What the record page shows while the recorder is busy: state, clock, level
// and controls, the recorder's notices, a note field and the live transcript.
Item {
    id: live
    required property var model
    readonly property var vm: model

    objectName: "liveRecording"

    // A click on empty space takes the keyboard out of the note field (Return then stops).
    MouseArea {
        anchors.fill: parent
        onClicked: live.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.space.xl
        anchors.rightMargin: Theme.space.xl
        anchors.bottomMargin: Theme.space.xl
        spacing: Theme.space.l

        // 1. Header: status, clock and safety line; the screen preview; level and controls.
        GridLayout {
            id: header
            Layout.fillWidth: true
            columnSpacing: Theme.space.xl
            rowSpacing: Theme.space.m
            // The controls go under the clock and the preview when one line cannot hold them all.
            readonly property bool oneLine: width >= clock.implicitWidth + controls.implicitWidth + columnSpacing
                                                     + (previewRow.visible ? previewRow.implicitWidth + 16 + 2 * columnSpacing : 0)
            columns: oneLine ? 4 : 3

            // The status column gives way first: its lines elide, the clock stays whole.
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.minimumWidth: clock.implicitWidth
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 7
                    Rectangle {
                        id: dot
                        objectName: "liveRecording.dot"
                        visible: live.vm.recording && !live.vm.paused
                        width: 8; height: 8; radius: 4
                        color: Theme.brand
                        opacity: 1.0 - 0.7 * beat.wave
                        SteppedMotion {
                            id: beat
                            running: live.vm.recording && !live.vm.paused
                            steps: 16
                        }
                    }
                    SymbolIcon {
                        visible: live.vm.paused
                        name: "pause.fill"
                        color: Theme.textSecondary
                        implicitWidth: 9; implicitHeight: 9
                    }
                    Spinner { visible: !live.vm.recording }
                    Text {
                        objectName: "liveRecording.status"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: live.vm.statusText
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textSecondary
                    }
                    KestButton {
                        objectName: "liveRecording.cancelPick"
                        visible: live.vm.pickingScreen
                        text: qsTr("取消")
                        size: "small"
                        QuickTip.text: qsTr("不录了。选择窗口找不到或关不掉时也可以点这里")
                        onClicked: live.vm.cancelScreenPick()
                    }
                }
                Text {
                    id: clock
                    objectName: "liveRecording.clock"
                    text: live.vm.clock
                    textFormat: Text.PlainText
                    font: Theme.clock
                    color: live.vm.paused ? Theme.textTertiary : Theme.ink
                }
                Text {
                    visible: live.vm.showsScreenLabel
                    text: qsTr("同时在录屏")
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textSecondary
                }
                RowLayout {
                    visible: live.vm.recording
                    Layout.fillWidth: true
                    spacing: 4
                    SymbolIcon { name: "checkmark.circle.fill"; color: Theme.textTertiary; implicitWidth: 11; implicitHeight: 11 }
                    Text {
                        objectName: "liveRecording.safety"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: live.vm.safetyLine
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textTertiary
                        QuickTip.text: qsTr("声音和文字边录边写进硬盘；程序崩溃或强退，下次打开会自动恢复")
                    }
                }
            }
            RowLayout {
                id: previewRow
                objectName: "liveRecording.preview"
                visible: live.vm.showsPreview
                spacing: Theme.space.m
                Rectangle {
                    Layout.preferredWidth: live.vm.previewWidth
                    Layout.preferredHeight: 96
                    radius: Theme.radius.small
                    color: Theme.track
                    border.width: 1
                    border.color: Theme.line
                    clip: true
                    ScreenPreviewImage {
                        anchors.fill: parent
                        anchors.margins: 1
                        image: live.vm.screenPreview
                        opacity: live.vm.screenStopped ? 0.35 : 1.0
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !live.vm.screenStopped && !live.vm.hasPreview
                        text: qsTr("等待画面…")
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textTertiary
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: live.vm.screenStopped
                        text: qsTr("录屏已停")
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textSecondary
                    }
                }
                ColumnLayout {
                    Layout.maximumWidth: 220
                    spacing: 3
                    Text {
                        Layout.maximumWidth: 220
                        text: live.vm.screenSource
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideMiddle
                        font: Theme.body
                        color: Theme.ink
                        QuickTip.text: live.vm.screenSource
                    }
                    Text {
                        text: live.vm.screenScope
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.textSecondary
                    }
                }
            }
            Item { visible: live.vm.showsPreview; Layout.minimumWidth: 16 }
            ColumnLayout {
                id: controls
                objectName: "liveRecording.controls"
                Layout.columnSpan: header.oneLine ? 1 : header.columns
                Layout.alignment: header.oneLine ? Qt.AlignTop | Qt.AlignRight : Qt.AlignTop | Qt.AlignLeft
                spacing: Theme.space.m
                LevelMeter {
                    objectName: "liveRecording.level"
                    Layout.alignment: Qt.AlignRight
                    Layout.preferredWidth: 160
                    level: live.vm.level
                }
                RowLayout {
                    spacing: Theme.space.s
                    KestButton {
                        objectName: "liveRecording.mark"
                        text: qsTr("标记重点")
                        size: "large"
                        enabled: live.vm.canMark
                        QuickTip.text: live.vm.markTip
                        onClicked: live.vm.mark()
                    }
                    KestButton {
                        id: askButton
                        objectName: "liveRecording.ask"
                        text: qsTr("问一句")
                        size: "large"
                        enabled: live.vm.canAsk
                        QuickTip.text: qsTr("走神了？问问刚才讲了什么。只根据已经录下的内容回答，答案也存进这条录音的「问答」页")
                        onClicked: live.vm.openAsk()
                    }
                    KestButton {
                        objectName: "liveRecording.captions"
                        text: live.vm.captionsTitle
                        size: "large"
                        enabled: live.vm.canCaption
                        QuickTip.text: live.vm.captionsTip
                        onClicked: live.vm.toggleCaptions()
                    }
                    KestButton {
                        objectName: "liveRecording.pause"
                        text: live.vm.pauseTitle
                        size: "large"
                        kind: live.vm.paused ? "primary" : "secondary"
                        enabled: live.vm.canPause
                        QuickTip.text: live.vm.pauseTip
                        onClicked: live.vm.togglePause()
                    }
                    KestButton {
                        objectName: "liveRecording.stop"
                        text: qsTr("停止录制")
                        size: "large"
                        kind: "primary"
                        enabled: live.vm.canStop
                        onClicked: live.vm.stop()
                    }
                }
            }
        }

        // 2. The recorder's notices.
        Repeater {
            model: live.vm.notices
            ErrorCard {
                required property var modelData
                objectName: "liveRecording.notice"
                Layout.fillWidth: true
                message: modelData.message
                settingsURL: modelData.settingsURL
                onOpenSettings: url => live.vm.openSettings(url)
            }
        }

        // 3. The meeting seems over: a countdown with a way to go on.
        Rectangle {
            objectName: "liveRecording.meetingEnd"
            visible: live.vm.meetingEndText.length > 0
            Layout.fillWidth: true
            implicitHeight: meetingRow.implicitHeight + 2 * Theme.space.m
            radius: Theme.radius.large
            color: Theme.brandSoft
            RowLayout {
                id: meetingRow
                anchors.fill: parent
                anchors.margins: Theme.space.m
                spacing: Theme.space.s
                Text {
                    Layout.fillWidth: true
                    text: live.vm.meetingEndText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.body
                    color: Theme.ink
                }
                KestButton {
                    objectName: "liveRecording.keep"
                    text: qsTr("继续录")
                    size: "small"
                    onClicked: live.vm.keepRecording()
                }
            }
        }

        // 4. The recorded window cannot be seen.
        ErrorCard {
            objectName: "liveRecording.hidden"
            visible: live.vm.hiddenNotice.length > 0
            Layout.fillWidth: true
            message: live.vm.hiddenNotice
        }

        // 5. A note at this moment.
        Rectangle {
            objectName: "liveRecording.noteRow"
            visible: live.vm.recording
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            radius: Theme.radius.small
            color: Theme.surface
            border.width: 1
            border.color: Theme.alpha(Theme.line, 0.6)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.space.m
                anchors.rightMargin: Theme.space.m
                spacing: Theme.space.s
                Item {
                    id: kindButton
                    objectName: "liveRecording.kind"
                    implicitWidth: kindFace.implicitWidth
                    implicitHeight: kindFace.implicitHeight
                    QuickTip.text: qsTr("这条标记的类型：重点、金句、待查、疑问")
                    RowLayout {
                        id: kindFace
                        anchors.fill: parent
                        spacing: 3
                        SymbolIcon { name: live.vm.noteKindSymbol; color: Theme.brandText; implicitWidth: 12; implicitHeight: 12 }
                        Text {
                            visible: text.length > 0
                            text: live.vm.noteKindLabel
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.brandText
                        }
                    }
                    Pressable {
                        id: kindPress
                        objectName: "liveRecording.kind.press"
                        anchors.fill: parent
                        anchors.margins: -3
                        name: qsTr("这条标记的类型：重点、金句、待查、疑问")
                        description: live.vm.noteKindLabel
                        role: Accessible.ComboBox
                        ringRadius: 4
                        onActivated: {
                            kindMenu.openedByKeys = kindPress.activeFocus
                            kindMenu.open()
                        }
                    }
                    PlainMenu {
                        id: kindMenu
                        property bool openedByKeys: false
                        y: kindButton.height
                        // It opens on the kind in use, so that the arrows go on from there;
                        // opened from the keyboard, it hands the keyboard back as it closes.
                        onOpened: currentIndex = live.vm.noteKind
                        onClosed: if (openedByKeys) kindPress.forceActiveFocus(Qt.TabFocusReason)
                        // One item per kind, in the kinds' order.
                        Instantiator {
                            model: live.vm ? live.vm.kinds : []
                            delegate: PlainMenuItem {
                                required property var modelData
                                required property int index
                                objectName: "liveRecording.kind." + index
                                text: modelData.label
                                onTriggered: live.vm.noteKind = index
                            }
                            onObjectAdded: (index, object) => kindMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => kindMenu.removeItem(object)
                        }
                    }
                }
                TextInput {
                    id: noteField
                    objectName: "liveRecording.note"
                    Layout.fillWidth: true
                    clip: true
                    text: live.vm.note
                    font: Theme.body
                    color: Theme.ink
                    selectionColor: Theme.selection
                    selectByMouse: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: live.vm.notePlaceholder
                    onTextEdited: live.vm.note = text
                    onActiveFocusChanged: live.vm.noteFocused = activeFocus
                    onAccepted: live.vm.submitNote()
                    Text {
                        anchors.fill: parent
                        visible: noteField.text.length === 0
                        text: live.vm.notePlaceholder
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.body
                        color: Theme.textTertiary
                    }
                }
            }
        }

        // 6. The live transcript takes the rest.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radius.large
            color: Theme.surface
            border.width: 1
            border.color: Theme.alpha(Theme.line, 0.6)
            LiveTranscript {
                anchors.fill: parent
                anchors.margins: 1
                model: live.vm.transcript
            }
        }
    }

    // Return stops the recording, unless a text field (the note field, the sidebar's
    // search) has the keys or the ask popover is up.
    PageKey {
        sequences: ["Return", "Enter"]
        when: live.vm.returnStops && live.vm.canStop
        onActivated: live.vm.stop()
    }
    Connections {
        target: live.vm
        function onFocusNote() { noteField.forceActiveFocus() }
    }

    Popup {
        id: askPopup
        objectName: "liveRecording.askPopup"
        parent: askButton
        y: askButton.height + 6
        x: Math.min(0, live.width - width - askButton.mapToItem(live, 0, 0).x - Theme.space.xl)
        visible: live.vm.askOpen
        // The popover takes the keyboard as it opens: its question field has it.
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: live.vm.closeAsk()
        background: Rectangle {
            radius: Theme.radius.large
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
        }
        contentItem: Loader {
            focus: true
            active: live.vm.askOpen && live.vm.ask !== null
            sourceComponent: LiveAsk { model: live.vm.ask }
        }
    }
}
