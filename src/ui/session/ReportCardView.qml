import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The offer to build a web report from the summary of an online recording.
ColumnLayout {
    id: card
    required property var report

    objectName: "session.reportCard"
    spacing: Theme.space.m
    visible: card.report.cardShown

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.lineSoft }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.space.l - Theme.space.m
        spacing: Theme.space.m
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: qsTr("整理成报告")
                textFormat: Text.PlainText
                font: Theme.system(13, Theme.Semibold)
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("按讲者的结构分章，方法、数字、案例写全，答疑可以搜索。整理好就显示在这里，也能发给别人。要发的请求比总结多（3 小时的分享大约 20 次）。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.textSecondary
            }
        }
        PageButton {
            objectName: "session.reportCard.build"
            kind: "primary"
            size: "small"
            text: qsTr("整理报告")
            onClicked: card.report.generate()
        }
    }
}
