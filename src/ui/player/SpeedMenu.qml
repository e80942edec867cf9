import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// The speed menu of the dock and of the player window: the speed as a plain
// button; its menu lists the speeds (the current one checked) and, when
// `withSkipSilence`, the switch for skipping where nobody speaks.
T.AbstractButton {
    id: button
    property var entries: []
    property color labelColor: Theme.textSecondary
    property bool withSkipSilence: false
    property bool skipSilence: false
    property bool dark: false
    property string tip
    signal chosen(real speed)
    signal skipSilenceToggled(bool on)

    implicitWidth: speedLabel.implicitWidth + 12
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.4
    QuickTip.text: tip
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: tip + " " + text
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    onClicked: { menu.open(); list.forceActiveFocus() }

    background: Rectangle {
        radius: 6
        color: button.hovered || button.down ? (button.dark ? Theme.alpha(Theme.onVideo, 0.14) : Theme.hover) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Text {
        id: speedLabel
        text: button.text
        textFormat: Text.PlainText
        font: Theme.monoDigits(12, Theme.Medium)
        color: button.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Popup {
        id: menu
        objectName: button.objectName + ".menu"
        y: button.dark ? -implicitHeight - 6 : button.height + 4
        padding: 5
        focus: true
        background: Rectangle {
            radius: Theme.radius.large
            color: button.dark ? Theme.alpha(Theme.videoShade, 0.85) : Theme.surface
            border.width: 1
            border.color: button.dark ? Theme.alpha(Theme.onVideo, 0.18) : Theme.line
        }
        contentItem: Column {
            id: list
            spacing: 0
            Repeater {
                model: button.entries
                delegate: MenuRow {
                    required property var modelData
                    required property int index
                    objectName: button.objectName + ".speed." + index
                    width: list.width
                    dark: button.dark
                    text: modelData.label
                    checked: modelData.checked
                    focus: modelData.checked
                    onClicked: { menu.close(); button.chosen(modelData.value) }
                }
            }
            Rectangle {
                visible: button.withSkipSilence
                width: list.width
                height: 9
                color: "transparent"
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: button.dark ? Theme.alpha(Theme.onVideo, 0.18) : Theme.lineSoft
                }
            }
            MenuRow {
                objectName: button.objectName + ".skipSilence"
                visible: button.withSkipSilence
                width: Math.max(list.width, implicitWidth)
                dark: button.dark
                text: qsTr("跳过没人说话的地方")
                checked: button.skipSilence
                onClicked: { menu.close(); button.skipSilenceToggled(!button.skipSilence) }
            }
        }
    }
}
