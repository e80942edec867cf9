import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Session

// The ready-made questions over the page while the ask box has the keyboard and is empty.
// Up from the box goes into them (Tab and Shift+Tab walk them, Escape goes back); a
// question of the user's own goes with Delete, or from its menu (the menu key, a right
// click). The card stays while the pointer or the keyboard is in it.
Item {
    id: quickLayer
    required property var ask
    required property real maxWidth
    // A question of the card has the keyboard.
    readonly property bool keyboardInside: Window.activeFocusItem !== null && Window.activeFocusItem.parent === chips

    visible: ask.quickShown
    onKeyboardInsideChanged: ask.setQuickHovered(hover.hovered || keyboardInside)
    Connections {
        target: quickLayer.ask
        function onQuickFocusRequested() {
            const first = repeater.itemAt(0)
            if (first)
                first.forceActiveFocus(Qt.TabFocusReason)
        }
    }
    Rectangle {
        id: card
        objectName: "session.quickQuestions"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 76
        width: Math.min(quickLayer.maxWidth, quickLayer.width - 2 * Theme.space.xl)
        height: column.implicitHeight + 28
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
        SoftShadow { radius: 14; blur: 20; offset: 8 }
        HoverHandler { id: hover; onHoveredChanged: quickLayer.ask.setQuickHovered(hovered || quickLayer.keyboardInside) }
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
                id: chips
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    id: repeater
                    model: quickLayer.ask.quick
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
                        Accessible.description: custom ? qsTr("按 Delete 删除这个快捷提问") : ""
                        PressKeys.enabled: true
                        onClicked: quickLayer.ask.chooseQuick(question)
                        Keys.onDeletePressed: if (chip.custom) quickLayer.ask.deleteQuick(chip.question)
                        Keys.onMenuPressed: if (chip.custom) chipMenu.popup(chip, 0, chip.height)
                        Keys.onEscapePressed: quickLayer.ask.followUp()
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            enabled: chip.custom
                            onTapped: chipMenu.popup()
                        }
                        PlainMenu {
                            id: chipMenu
                            PlainMenuItem { text: qsTr("删除这个快捷提问"); onTriggered: quickLayer.ask.deleteQuick(chip.question) }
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
                visible: quickLayer.ask.quickHintShown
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
