import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// The dock's video button: the picture-in-picture symbol, and "视频" / "收起视频" beside it when there is room.
T.AbstractButton {
    id: control
    property bool on: false
    property bool labeled: true
    // As wide as it is with its label, whether or not it shows it: the dock decides with it.
    readonly property real labeledWidth: 8 + 13 + 5 + labelMetrics.advanceWidth + 8

    implicitWidth: labeled ? Math.max(28, labeledWidth) : 28
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.4
    QuickTip.text: on ? qsTr("收起视频（V）") : qsTr("在页面右下角显示视频小窗（V）")
    Accessible.role: Accessible.Button
    Accessible.name: on ? qsTr("收起视频（V）") : qsTr("在页面右下角显示视频小窗（V）")
    PressKeys.enabled: true

    TextMetrics {
        id: labelMetrics
        font: label.font
        text: label.text
    }

    background: Rectangle {
        radius: 7
        color: control.hovered || control.down ? Theme.hover : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 5
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: control.on ? "pip.exit" : "pip.enter"
                color: Theme.textSecondary
            }
            Text {
                id: label
                visible: control.labeled
                anchors.verticalCenter: parent.verticalCenter
                text: control.on ? qsTr("收起视频") : qsTr("视频")
                textFormat: Text.PlainText
                font: Theme.system(12.5, Theme.Medium)
                color: Theme.textSecondary
            }
        }
    }
}
