import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Session

// The ready-made questions over the page while the ask box has the keyboard and is empty.
Item {
    id: layer
    required property var ask
    required property real maxWidth

    visible: ask.quickShown
    Rectangle {
        id: card
        objectName: "session.quickQuestions"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 76
        width: Math.min(layer.maxWidth, layer.width - 2 * Theme.space.xl)
        height: column.implicitHeight + 28
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
        SoftShadow { radius: 14; blur: 20; offset: 8 }
        HoverHandler { onHoveredChanged: layer.ask.setQuickHovered(hovered) }
        ColumnLayout {
            id: column
            x: 14
            y: 14
            width: card.width - 28
            spacing: 8
            Text {
                text: qsTr("快捷提问")
                textFormat: Text.PlainText
                font: Theme.system(11.5, Font.Medium)
                color: Theme.textTertiary
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: layer.ask.quick
                    delegate: AbstractButton {
                        id: chip
                        required property string label
                        required property string question
                        required property bool custom
                        objectName: "session.quick." + label
                        focusPolicy: Qt.TabFocus
                        implicitWidth: Math.min(chipText.implicitWidth + 20, column.width)
                        implicitHeight: 26
                        QuickTip.text: custom ? question : ""
                        Accessible.name: label
                        PressKeys.enabled: true
                        onClicked: layer.ask.chooseQuick(question)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            enabled: chip.custom
                            onTapped: chipMenu.popup()
                        }
                        PlainMenu {
                            id: chipMenu
                            PlainMenuItem { text: qsTr("删除这个快捷提问"); onTriggered: layer.ask.deleteQuick(chip.question) }
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: chip.hovered ? Theme.hover : Theme.track
                            border.width: chip.visualFocus ? 2 : 0
                            border.color: Theme.alpha(Theme.brand, 0.6)
                        }
                        contentItem: Text {
                            id: chipText
                            text: chip.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.system(12.5)
                            color: Theme.textSecondary
                        }
                    }
                }
            }
            Text {
                visible: layer.ask.quickHintShown
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("问过的问题可以在答案下面点「存为快捷提问」，以后一点就问。")
                textFormat: Text.PlainText
                font: Theme.system(11.5)
                color: Theme.textFaint
            }
        }
    }
}
