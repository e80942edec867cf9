import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The help page over a HelpPane (`pane`): how to start, the guide again, three
// steps, the common questions and the shortcuts.
Item {
    id: page
    required property var pane
    objectName: "help"

    PageColumn { id: column; visible: false; width: page.width; base: 680; grow: 1.2 }
    readonly property real columnWidth: Math.max(0, Math.min(page.width, column.columnWidth) - 48)

    Flickable {
        id: scroll
        objectName: "help.scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 72 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: content
            x: Math.round((scroll.width - page.columnWidth) / 2)
            y: 72
            width: page.columnWidth
            spacing: 0

            Text {
                text: qsTr("三步上手")
                textFormat: Text.PlainText
                font: Theme.pageTitle
                color: Theme.ink
            }
            Text {
                width: content.width
                topPadding: 6
                text: qsTr("Orlatch 把一场分享或会议录下来，在你的电脑上转成文字，再整理成一份能读的报告。")
                textFormat: Text.PlainText
                font: Theme.system(13.5)
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8 }
            LinkButton {
                objectName: "help.reopenGuide"
                text: qsTr("重新查看入门引导 ›")
                onActivated: page.pane.reopenGuide()
            }
            Item { width: 1; height: 22 }
            RowLayout {
                id: cards
                width: content.width
                spacing: 12
                Repeater {
                    model: page.pane.steps
                    delegate: StepCard {
                        required property string n
                        required property string title
                        required property string text
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        number: n
                        heading: title
                        body: text
                    }
                }
            }
            SectionLabel { width: content.width; topPadding: 30; text: qsTr("常见问题") }
            Repeater {
                model: page.pane.questions
                delegate: QuestionRow {
                    width: content.width
                    onToggled: (id) => page.pane.toggle(id)
                    onActionRun: (id) => page.pane.runAction(id)
                }
            }
            SectionLabel { width: content.width; topPadding: 30; text: qsTr("快捷键") }
            Repeater {
                model: page.pane.shortcuts
                delegate: ShortcutRow { width: content.width }
            }
        }
    }
}
