import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// The series chip above a recording's title: the series' dot and name, or
// "放进系列" when the recording has none (`series` undefined). A name longer
// than the room it is given is cut at its end.
T.AbstractButton {
    id: control
    property var series: undefined
    readonly property bool hasSeries: series !== undefined && series !== null
    focusPolicy: Qt.TabFocus
    implicitWidth: label.implicitWidth + 8 + row.spacing
    implicitHeight: row.implicitHeight
    opacity: down ? 0.6 : 1
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true
    Accessible.name: control.hasSeries ? control.series : qsTr("放进系列")

    contentItem: Item {}
    Rectangle {
        objectName: "eyebrow.ring"
        anchors.fill: row
        anchors.margins: -3
        visible: control.visualFocus
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    Row {
        id: row
        spacing: 6
        Rectangle {
            visible: control.hasSeries
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 2
            color: control.hasSeries ? Theme.seriesColor(control.series) : "transparent"
        }
        SymbolIcon {
            visible: !control.hasSeries
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            name: "plus"
            color: Theme.textFaint
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, control.width - 8 - row.spacing))
            text: control.hasSeries ? Names.alone(control.series) : qsTr("放进系列")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.system(12.5)
            color: control.hasSeries ? Theme.textTertiary : Theme.textFaint
        }
    }
}
