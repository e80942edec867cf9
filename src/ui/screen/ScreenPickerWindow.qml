import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Orlatch.Kit

// What to record: another app's window or a whole screen. Closing it picks nothing.
Window {
    id: root
    required property var vm
    objectName: "screenPicker"
    title: qsTr("选择要录的画面")
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    width: 460
    height: Math.min(560, content.implicitHeight + 2 * Theme.space.l)
    color: Theme.background
    onClosing: vm.dismiss()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.space.l
        spacing: Theme.space.m

        Text {
            text: root.vm.startOnDisplay ? qsTr("屏幕") : qsTr("窗口")
            textFormat: Text.PlainText
            font: Theme.eyebrow
            color: Theme.textSecondary
        }
        Repeater {
            model: root.vm.startOnDisplay ? root.vm.displays : root.vm.windows
            HoverRow {
                objectName: "pick" + index
                Layout.fillWidth: true
                text: modelData.label
                onClicked: root.vm.startOnDisplay ? root.vm.chooseDisplay(index) : root.vm.chooseWindow(index)
            }
        }
        Text {
            visible: !root.vm.startOnDisplay
            text: qsTr("屏幕")
            textFormat: Text.PlainText
            font: Theme.eyebrow
            color: Theme.textSecondary
        }
        Repeater {
            model: root.vm.startOnDisplay ? [] : root.vm.displays
            HoverRow {
                objectName: "display" + index
                Layout.fillWidth: true
                text: modelData.label
                onClicked: root.vm.chooseDisplay(index)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "pickCancel"
                text: qsTr("取消")
                onClicked: root.vm.dismiss()
            }
        }
    }
}
