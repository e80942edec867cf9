import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Record

// "添加其他 App…": a list of the desktop's applications; one chosen is recorded alone.
Popup {
    id: chooser
    required property var setup

    objectName: "appChooser"
    modal: true
    focus: true  // the sheet takes the keyboard as it opens
    visible: setup.choosingApp
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: 420
    height: 480
    padding: Theme.space.xl
    background: Rectangle { color: Theme.surface; radius: Theme.radius.large; border.color: Theme.line }

    contentItem: ColumnLayout {
        spacing: Theme.space.m
        Text {
            text: qsTr("选一个 App，只录它的声音")
            textFormat: Text.PlainText
            font: Theme.system(15, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            objectName: "appChooser.alert"
            visible: chooser.setup.appAlert.length > 0
            Layout.fillWidth: true
            text: chooser.setup.appAlert.length > 0
                  ? chooser.setup.appAlert + "\n" + qsTr("它的声音由系统统一播放，没法和别的软件分开。录它的时候请选「整台电脑播放的声音」。")
                  : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.brandText
        }
        ListView {
            objectName: "appChooser.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: chooser.setup.appChooserRows
            delegate: HoverRow {
                required property var modelData
                width: ListView.view.width
                text: modelData.label
                leftPadding: 34
                AppIcon {
                    entry: modelData.icon
                    x: 10
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                }
                onClicked: chooser.setup.addOtherApp(modelData.value)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            KestButton {
                text: qsTr("取消")
                kind: "secondary"
                onClicked: chooser.setup.closeAppChooser()
            }
        }
    }
}
