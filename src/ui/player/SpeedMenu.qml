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
    // Where the keyboard goes once the menu closes.
    property Item focusAfter: button
    signal chosen(real speed)
    signal skipSilenceToggled(bool on)

    implicitWidth: speedLabel.implicitWidth + 12
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.4
    QuickTip.text: tip
    Accessible.role: Accessible.Button
    Accessible.description: qsTr("打开菜单")
    Accessible.name: tip + " " + text
    PressKeys.enabled: true
    onClicked: speedMenu.open()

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
        id: speedMenu
        objectName: button.objectName + ".menu"
        // Below the button when the window has room, else above it (always above over a picture).
        property bool above: button.dark
        y: above ? -height - 6 : button.height + 4
        onAboutToShow: {
            const rows = button.entries.length + (button.withSkipSilence ? 1 : 0)
            const tall = rows * 26 + (button.withSkipSilence ? 9 : 0) + 2 * padding
            const below = button.mapToItem(null, 0, button.height + 4).y
            above = button.dark || button.Window.height - below - 6 < tall
        }
        padding: 5
        focus: true
        onClosed: if (button.focusAfter) button.focusAfter.forceActiveFocus(Qt.TabFocusReason)
        background: Rectangle {
            radius: Theme.radius.large
            color: button.dark ? Theme.alpha(Theme.videoShade, 0.85) : Theme.surface
            border.width: 1
            border.color: button.dark ? Theme.alpha(Theme.onVideo, 0.18) : Theme.line
        }
        contentItem: Column {
            id: list
            spacing: 0
            // ↑ and ↓ go round the rows.
            function step(from, by) {
                const rows = []
                for (let i = 0; i < list.children.length; ++i) {
                    const c = list.children[i]
                    if (c.visible && c.activeFocusOnTab)
                        rows.push(c)
                }
                const at = rows.indexOf(from)
                if (rows.length > 0)
                    rows[(at + by + rows.length) % rows.length].forceActiveFocus(Qt.TabFocusReason)
            }
            Repeater {
                model: button.entries
                delegate: MenuRow {
                    id: speedRow
                    required property var modelData
                    required property int index
                    objectName: button.objectName + ".speed." + index
                    width: list.width
                    dark: button.dark
                    text: modelData.label
                    checked: modelData.checked
                    focus: modelData.checked
                    onStep: (by) => list.step(speedRow, by)
                    onClicked: { speedMenu.close(); button.chosen(modelData.value) }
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
                id: skipRow
                objectName: button.objectName + ".skipSilence"
                onStep: (by) => list.step(skipRow, by)
                visible: button.withSkipSilence
                width: Math.max(list.width, implicitWidth)
                dark: button.dark
                text: qsTr("跳过没人说话的地方")
                checked: button.skipSilence
                onClicked: { speedMenu.close(); button.skipSilenceToggled(!button.skipSilence) }
            }
        }
    }
}
