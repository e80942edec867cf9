import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// A time stamp that plays from its moment: a play mark shows on hover, its
// room always kept so the text never moves.
T.AbstractButton {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: down ? 0.6 : 1
    Accessible.name: text
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true
    readonly property color tint: hovered || visualFocus ? Theme.brandDeep : Theme.textTertiary

    contentItem: Item {}
    Row {
        id: row
        spacing: 3
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            name: "play.fill"
            color: control.tint
            opacity: control.hovered || control.visualFocus ? 1 : 0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: Theme.timestamp
            color: control.tint
        }
    }
}
