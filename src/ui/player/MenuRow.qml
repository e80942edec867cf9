import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// One row of a player menu, a menu item to screen readers: its text, a check mark
// when `checked`.
T.MenuItem {
    id: row
    property bool dark: false
    signal step(int by)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: Math.max(150, text.length > 0 ? label.implicitWidth + 40 : 0)
    implicitHeight: 26
    Accessible.name: text
    PressKeys.enabled: true
    Keys.onUpPressed: row.step(-1)
    Keys.onDownPressed: row.step(1)

    background: Rectangle {
        radius: 5
        color: row.hovered || row.down || row.visualFocus ? (row.dark ? Theme.alpha(Theme.onVideo, 0.14) : Theme.hover)
                                                          : "transparent"
    }
    contentItem: Item {
        SymbolIcon {
            visible: row.checked
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "checkmark"
            color: row.dark ? Theme.onVideo : Theme.ink
        }
        Text {
            id: label
            x: 26
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            textFormat: Text.PlainText
            font: Theme.body
            color: row.dark ? Theme.onVideo : Theme.ink
        }
    }
}
