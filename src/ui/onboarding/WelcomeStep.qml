import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// Step 1: what the app does, in three rows.
Column {
    id: welcome
    required property var guide
    objectName: "guide.welcome"
    spacing: 0

    PageTitle {
        width: welcome.width
        title: qsTr("欢迎使用 Orlatch")
        lede: qsTr("把一场分享或会议录下来，在你的电脑上转成文字，再整理成一份能读的报告。用起来只有三步：")
    }
    Item { width: 1; height: 22 }
    StepRow {
        width: welcome.width
        n: 1
        title: qsTr("选来源，开始录")
        text: qsTr("网页、会议 App 或麦克风。开始后窗口可以关掉，录音在托盘里继续。")
    }
    StepRow {
        objectName: "guide.markRow"
        width: welcome.width
        n: 2
        title: welcome.guide.markTitle
        text: qsTr("在任何窗口里按都行，不用切回来。报告会把这些地方单独列出来。")
    }
    StepRow {
        width: welcome.width
        n: 3
        title: qsTr("停止，等报告")
        text: qsTr("转文字在本机完成；总结和报告由你接的 AI 来写，好了会通知你。")
    }
    Item { width: 1; height: 18 }
    Row {
        spacing: 6
        SymbolIcon { name: "lock"; width: 12; height: 12; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: qsTr("录音和视频只存在这台电脑上，不会上传。")
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textTertiary
        }
    }
}
