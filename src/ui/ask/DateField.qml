import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// A date, labelled: typed as yyyy-MM-dd (applied on Return or leaving the
// field), or stepped a day at a time with the arrow keys and the two buttons.
RowLayout {
    id: field
    property string label
    property string dateName: label  // what a screen reader calls it: "开始日期"
    property string value  // the date as the page has it
    signal typed(string text)
    signal step(int days)

    function focusField() { edit.forceActiveFocus() }

    spacing: 8
    Text {
        Layout.preferredWidth: 20
        text: field.label
        textFormat: Text.PlainText
        font: Theme.body
        color: Theme.textSecondary
    }
    TextField {
        id: edit
        objectName: field.objectName + ".field"
        text: field.value
        Layout.fillWidth: true
        implicitHeight: 28
        leftPadding: 8
        rightPadding: 8
        font: Theme.monoDigits(13)
        color: Theme.ink
        inputMethodHints: Qt.ImhDate
        Accessible.name: field.dateName
        background: Rectangle {
            radius: Theme.radius.small
            color: Theme.surface
            border.width: edit.activeFocus ? 2 : 1
            border.color: edit.activeFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.alpha(Theme.line, 0.8)
        }
        // What was typed goes to the page; the field then shows the date the page kept.
        onEditingFinished: {
            field.typed(text)
            text = Qt.binding(function () { return field.value })
        }
        Keys.onUpPressed: field.step(1)
        Keys.onDownPressed: field.step(-1)
    }
    ToolbarIcon {
        objectName: field.objectName + ".earlier"
        symbol: "chevron.right"
        implicitWidth: 24
        implicitHeight: 24
        rotation: 180
        QuickTip.text: qsTr("前一天")
        Accessible.name: qsTr("%1：前一天").arg(field.dateName)
        onClicked: field.step(-1)
    }
    ToolbarIcon {
        objectName: field.objectName + ".later"
        symbol: "chevron.right"
        implicitWidth: 24
        implicitHeight: 24
        QuickTip.text: qsTr("后一天")
        Accessible.name: qsTr("%1：后一天").arg(field.dateName)
        onClicked: field.step(1)
    }
}
