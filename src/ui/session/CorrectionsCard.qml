import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The words the web report corrected, offered as replacement rules: one tick box
// each, ticked until the user unticks it; "add" takes the ticked ones only.
Rectangle {
    id: card
    required property var report

    objectName: "session.corrections"
    implicitHeight: column.implicitHeight + 2 * Theme.space.m
    radius: Theme.radius.large
    color: Theme.track

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.space.m
        spacing: Theme.space.s
        Text {
            Layout.fillWidth: true
            text: card.report.correctionsTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.system(13, Theme.Semibold)
            color: Theme.ink
        }
        Repeater {
            model: card.report.corrections
            delegate: CheckBox {
                id: box
                required property var model
                objectName: "session.corrections.item." + model.index
                text: model.wrong + " → " + model.right
                checked: model.ticked
                font: Theme.caption
                padding: 0
                focusPolicy: Qt.TabFocus
                Accessible.name: text
                contentItem: Text {
                    leftPadding: box.indicator.width + 6
                    text: box.text
                    textFormat: Text.PlainText
                    font: box.font
                    color: Theme.ink
                    verticalAlignment: Text.AlignVCenter
                }
                PressKeys.enabled: true
                onToggled: {
                    card.report.toggleCorrection(box.model.wrong)
                    checked = Qt.binding(() => box.model.ticked)
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("勾选的会加进替换规则，以后所有录音的转写稿、总结和报告都自动这样改，正确写法也会加进词库（可在左侧「词库」里删）。AI 拿不准的也可能写错，不对的取消勾选。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textTertiary
        }
        Row {
            spacing: 8
            PageButton {
                objectName: "session.corrections.add"
                kind: "secondary"
                size: "small"
                text: qsTr("加进替换规则")
                enabled: card.report.canAddCorrections
                onClicked: card.report.addCorrections()
            }
            PageButton {
                objectName: "session.corrections.dismiss"
                kind: "text"
                size: "small"
                text: qsTr("不用了")
                onClicked: card.report.dismissCorrections()
            }
        }
    }
}
