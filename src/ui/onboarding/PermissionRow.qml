import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One row of the permission list: what it checks, what was found, and its one
// way to put it right (the switch, or a button); a line to run when that is
// what is left; the relaunch hint under the screen row.
Column {
    id: row
    required property var list
    required property string key
    required property string symbol
    required property string title
    required property string detail
    required property bool granted
    required property bool checking
    required property bool divider
    required property string control
    required property string note
    required property string actionLabel
    required property string tip
    required property string command
    required property bool busy

    objectName: "permission." + key
    spacing: 0

    Rectangle { visible: row.divider; width: row.width; height: 1; color: Theme.lineSoft }
    RowLayout {
        width: row.width
        spacing: 12
        RowIcon {
            Layout.topMargin: 13
            Layout.bottomMargin: 13
            Layout.alignment: Qt.AlignVCenter
            symbol: row.symbol
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: Theme.system(14, Theme.Semibold)
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "permission." + row.key + ".detail"
                width: parent.width
                // A device's or service's name can be in it.
                text: row.detail
                textFormat: Text.PlainText
                font: Theme.system(12.5)
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
        Spinner {
            visible: row.busy || row.checking
            Layout.alignment: Qt.AlignVCenter
        }
        BrandSwitch {
            objectName: "permission." + row.key + ".switch"
            visible: row.control === "switch"
            Layout.alignment: Qt.AlignVCenter
            text: row.title
            // It shows what the system said; using it only asks for the fix.
            checked: row.granted
            enabled: !row.checking && !row.busy
            QuickTip.text: row.tip
            onToggled: { checked = Qt.binding(() => row.granted); row.list.act(row.key) }
        }
        Text {
            objectName: "permission." + row.key + ".note"
            visible: row.control === "note"
            Layout.alignment: Qt.AlignVCenter
            text: row.note
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: row.granted ? Theme.success : Theme.textTertiary
        }
        KestButton {
            objectName: "permission." + row.key + ".action"
            visible: row.control === "button"
            Layout.alignment: Qt.AlignVCenter
            kind: "secondary"
            size: "small"
            text: row.actionLabel
            onClicked: row.list.act(row.key)
        }
    }
    CommandLine {
        visible: row.command.length > 0
        width: row.width
        command: row.command
        onCopy: row.list.copy(row.command)
    }
    // After a screen switch that found no way to record the screen.
    RowLayout {
        objectName: "permission.relaunchHint"
        visible: row.key === "screen" && row.list.relaunchHint
        width: row.width
        spacing: 8
        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            text: qsTr("改好以后，要重新打开 Orlatch 才生效。")
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
        KestButton {
            objectName: "permission.relaunch"
            Layout.bottomMargin: 12
            kind: "secondary"
            size: "small"
            text: qsTr("重新打开 Orlatch")
            onClicked: row.list.relaunch()
        }
    }
}
