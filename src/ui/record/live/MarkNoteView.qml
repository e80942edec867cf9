import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Orlatch.Kit

// The floating card of a mark just set: its time, one line of note and the kind.
Window {
    id: window
    required property var panel

    objectName: "markPanel"
    title: qsTr("标记")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // 400 px, or what the kinds need in a language whose words are longer.
    width: Math.max(400, Math.ceil(content.implicitWidth) + 24)
    height: 84
    color: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.line

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 28; height: 28; radius: 8
                color: Theme.brandSoft
                SymbolIcon { anchors.centerIn: parent; name: "flag.fill"; color: Theme.brandDeep; implicitWidth: 12; implicitHeight: 12 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 7
                RowLayout {
                    spacing: 4
                    Text {
                        text: qsTr("已标记")
                        textFormat: Text.PlainText
                        font: Theme.system(13, Theme.Semibold)
                        color: Theme.ink
                    }
                    Text {
                        objectName: "markPanel.time"
                        text: window.panel.clock
                        textFormat: Text.PlainText
                        font: Theme.timestamp
                        color: Theme.textTertiary
                    }
                    Item { Layout.fillWidth: true }
                    Repeater {
                        model: window.panel.kinds
                        Rectangle {
                            id: chip
                            required property var modelData
                            required property int index
                            readonly property bool selected: window.panel.box.kind === index
                            objectName: "markPanel.kind." + index
                            implicitWidth: chipText.implicitWidth + 14
                            implicitHeight: 20
                            radius: 10
                            color: selected ? Theme.brandSoft : "transparent"
                            QuickTip.text: modelData.tip
                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: chip.modelData.label
                                textFormat: Text.PlainText
                                font: Theme.system(11, chip.selected ? Theme.Semibold : Theme.Regular)
                                color: chip.selected ? Theme.brandText : Theme.textTertiary
                            }
                            Pressable {
                                objectName: "markPanel.kind.press"
                                anchors.fill: parent
                                name: chip.modelData.label
                                description: chip.modelData.tip
                                role: Accessible.RadioButton
                                checkable: true
                                checked: chip.selected
                                ringRadius: 10
                                onActivated: window.panel.chooseKind(chip.index)
                            }
                            Shortcut {
                                sequence: "Ctrl+" + (chip.index + 1)
                                onActivated: window.panel.chooseKind(chip.index)
                            }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: noteRow.implicitHeight + 3
                    RowLayout {
                        id: noteRow
                        width: parent.width
                        spacing: 6
                        TextInput {
                            id: field
                            objectName: "markPanel.note"
                            Layout.fillWidth: true
                            clip: true
                            focus: true
                            activeFocusOnTab: true
                            Accessible.role: Accessible.EditableText
                            Accessible.name: qsTr("写一句备注，或者不管它")
                            text: window.panel.box.value
                            font: Theme.system(12.5)
                            color: Theme.ink
                            selectionColor: Theme.selection
                            onTextEdited: window.panel.setNote(text)
                            onAccepted: window.panel.done()
                            Keys.onEscapePressed: window.panel.cancel()
                            Text {
                                anchors.fill: parent
                                visible: field.text.length === 0
                                text: qsTr("写一句备注，或者不管它")
                                textFormat: Text.PlainText
                                font: Theme.system(12.5)
                                color: Theme.textTertiary
                            }
                        }
                        Text {
                            text: "↩"
                            textFormat: Text.PlainText
                            font: Theme.system(11)
                            color: Theme.textFaint
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.line
                    }
                }
            }
        }
    }
    onActiveChanged: if (active) field.forceActiveFocus()
}
