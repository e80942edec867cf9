import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Orlatch.Kit

// Questions about what was said so far, asked while the recording runs.
ColumnLayout {
    id: ask
    required property var model
    readonly property var vm: model

    objectName: "liveAsk"
    width: 560
    spacing: Theme.space.m

    Item { Layout.preferredHeight: Theme.space.l - Theme.space.m }
    Text {
        Layout.leftMargin: Theme.space.l
        text: qsTr("问一句")
        textFormat: Text.PlainText
        font: Theme.system(13, Theme.Semibold)
        color: Theme.ink
    }
    RowLayout {
        Layout.leftMargin: Theme.space.l
        spacing: Theme.space.s
        Repeater {
            model: ask.vm.quickLabels
            KestButton {
                required property string modelData
                required property int index
                objectName: "liveAsk.quick." + index
                text: modelData
                size: "small"
                enabled: !ask.vm.answering
                onClicked: ask.vm.sendQuick(index)
            }
        }
    }
    RowLayout {
        Layout.leftMargin: Theme.space.l
        Layout.rightMargin: Theme.space.l
        spacing: Theme.space.s
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 26
            radius: Theme.radius.small
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            TextInput {
                id: field
                objectName: "liveAsk.field"
                anchors.fill: parent
                anchors.leftMargin: Theme.space.s
                anchors.rightMargin: Theme.space.s
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                text: ask.vm.question
                font: Theme.body
                color: Theme.ink
                selectionColor: Theme.selection
                selectByMouse: true
                focus: true
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("比如：刚才说的那个网站叫什么？")
                onTextEdited: ask.vm.question = text
                onAccepted: ask.vm.sendQuestion()
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: field.text.length === 0
                    text: qsTr("比如：刚才说的那个网站叫什么？")
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.textTertiary
                }
            }
        }
        KestButton {
            objectName: "liveAsk.send"
            text: qsTr("提问")
            kind: "primary"
            size: "small"
            enabled: ask.vm.canSend
            onClicked: ask.vm.sendQuestion()
        }
    }
    Text {
        objectName: "liveAsk.error"
        Layout.leftMargin: Theme.space.l
        Layout.rightMargin: Theme.space.l
        Layout.fillWidth: true
        visible: text.length > 0
        text: ask.vm.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.brandText
    }
    RowLayout {
        Layout.leftMargin: Theme.space.l
        visible: ask.vm.answering
        spacing: 6
        Spinner {}
        Text {
            objectName: "liveAsk.status"
            text: ask.vm.status
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.textSecondary
        }
    }
    Rectangle {
        objectName: "liveAsk.answerBox"
        visible: ask.vm.showsAnswer
        Layout.leftMargin: Theme.space.l
        Layout.rightMargin: Theme.space.l
        Layout.fillWidth: true
        implicitHeight: answerColumn.implicitHeight + 2 * Theme.space.m
        radius: Theme.radius.small
        color: Theme.track
        ColumnLayout {
            id: answerColumn
            anchors.fill: parent
            anchors.margins: Theme.space.m
            spacing: Theme.space.s
            Text {
                objectName: "liveAsk.asked"
                Layout.fillWidth: true
                visible: text.length > 0
                text: ask.vm.askedLine
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font: Theme.system(12, Theme.Semibold)
                color: Theme.textSecondary
            }
            ScrollView {
                Layout.fillWidth: true
                // At most 360 high; a short answer takes only its own height.
                Layout.preferredHeight: Math.min(360, answerText.implicitHeight)
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                MarkdownView {
                    id: answerText
                    objectName: "liveAsk.answer"
                    width: answerColumn.width - Theme.space.s
                    text: ask.vm.answer
                    // Nothing in an answer opens anything, time links included.
                    linkHandler: function(target) { return true }
                }
            }
        }
    }
    Text {
        Layout.leftMargin: Theme.space.l
        Layout.rightMargin: Theme.space.l
        Layout.fillWidth: true
        text: qsTr("只根据已经录下的内容回答（最后几秒可能还没转出字），答案也存在这条录音的「问答」页。")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.textTertiary
    }
    Item { Layout.preferredHeight: Theme.space.l - Theme.space.m }
}
