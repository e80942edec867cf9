import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The listen check: a level bar and a note per source, the echo line and the
// disk room. Starts the check while shown.
Rectangle {
    id: panel
    required property var check

    objectName: "soundCheck"
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.track
    Component.onCompleted: check.appear()
    Component.onDestruction: check.disappear()

    component Meter: Item {
        id: meter
        property real level
        property bool loud
        implicitHeight: 6
        // The level is drawn on the app's beat, as the kit's LevelMeter draws it.
        SteppedMotion {
            id: drawn
            running: true
            steps: 1
            source: meter.level
        }
        Rectangle {
            width: parent.width - 24
            height: 6
            radius: 3
            color: Theme.fill
            Rectangle {
                objectName: "soundCheck.fill"
                height: 6
                radius: 3
                width: Math.max(parent.width * Math.min(Math.sqrt(Math.max(drawn.value, 0)) * 1.2, 1), 4)
                color: meter.loud ? Theme.danger : Theme.success
            }
        }
    }

    component Section: ColumnLayout {
        id: section
        property string label
        property real level
        property bool meter
        property bool loud
        property string note
        property bool warns
        spacing: 4
        Layout.fillWidth: true
        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Text {
                Layout.preferredWidth: panel.check.labelWidth
                text: section.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.system(12.5)
                color: Theme.textSecondary
            }
            Meter {
                objectName: "soundCheck.meter"
                visible: section.meter
                Layout.fillWidth: true
                level: section.level
                loud: section.loud
            }
        }
        Text {
            Layout.fillWidth: true
            text: section.note.length > 0 ? section.note : " "
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.system(12)
            color: section.warns ? Theme.brandText : Theme.textTertiary
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Item {
            // The state of the check on the left, the disk room pushed to the right end.
            Layout.fillWidth: true
            implicitHeight: Math.max(stateRow.implicitHeight, estimate.implicitHeight)
            Row {
                id: stateRow
                width: Math.max(0, parent.width - (estimate.visible ? estimate.width + 12 : 0))
                spacing: 6
                Text {
                    visible: panel.check.expired
                    text: qsTr("试听已停：3 分钟没有操作")
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.textTertiary
                }
                LinkButton {
                    visible: panel.check.expired
                    text: qsTr("继续试听")
                    font: Theme.system(12)
                    onClicked: panel.check.restart()
                }
                Text {
                    objectName: "soundCheck.failure"
                    visible: !panel.check.expired && panel.check.failureText.length > 0
                    width: stateRow.width
                    text: panel.check.failureText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.system(12)
                    color: Theme.textTertiary
                }
                Rectangle {
                    visible: !panel.check.expired && panel.check.failureText.length === 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6; height: 6; radius: 3
                    color: panel.check.running ? Theme.success : Theme.switchOff
                }
                Text {
                    objectName: "soundCheck.status"
                    visible: !panel.check.expired && panel.check.failureText.length === 0
                    text: qsTr("试听中，还没开始录")
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.textTertiary
                    QuickTip.text: qsTr("只看声音有没有进来，不会存下来。离开这一页、切到别的 App 或开始录制时就停")
                }
            }
            Text {
                id: estimate
                objectName: "soundCheck.estimate"
                anchors.right: parent.right
                visible: text.length > 0
                text: panel.check.estimateText
                textFormat: Text.PlainText
                font: Theme.system(12)
                color: Theme.textTertiary
                QuickTip.text: qsTr("按录屏最占空间的时候估算：停止后合成视频时，会临时多占一份视频的空间")
            }
        }
        RowLayout {
            objectName: "soundCheck.diskWarning"
            visible: panel.check.diskWarning.length > 0
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon {
                Layout.preferredWidth: 11
                Layout.preferredHeight: 11
                name: "externaldrive.badge.exclamationmark"
                color: Theme.brandText
            }
            Text {
                Layout.fillWidth: true
                text: panel.check.diskWarning
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.system(12)
                color: Theme.brandText
            }
        }
        Section {
            objectName: "soundCheck.system"
            visible: panel.check.showSystem
            label: panel.check.systemLabel
            level: panel.check.systemLevel
            meter: panel.check.systemMeter
            loud: panel.check.systemLoud
            note: panel.check.systemNote
            warns: panel.check.systemNoteWarns
        }
        Section {
            objectName: "soundCheck.mic"
            visible: panel.check.showMic
            label: qsTr("麦克风")
            level: panel.check.micLevel
            meter: panel.check.micMeter
            loud: panel.check.micLoud
            note: panel.check.micNote
            warns: panel.check.micNoteWarns
        }
        Text {
            objectName: "soundCheck.echo"
            visible: panel.check.showEcho
            opacity: panel.check.echoVisible ? 1 : 0
            Layout.fillWidth: true
            text: qsTr("没戴耳机时，对方的声音会被麦克风再录一遍，戴耳机效果更好")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.system(12)
            color: Theme.textTertiary
        }
    }
}
