import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One of the three big choices of what to record.
Item {
    id: card
    property string symbol
    property string title
    property string detail
    property string captures
    property bool isOn
    readonly property bool hovering: mouse.containsMouse
    signal clicked()

    implicitHeight: column.implicitHeight + 28

    Rectangle {  // the halo of the chosen card
        anchors.fill: parent
        anchors.margins: -3
        radius: 15
        color: card.isOn ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12) : "transparent"
    }
    Rectangle {
        objectName: "sourceCard.face"
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: card.isOn ? Theme.ink : card.hovering ? Theme.textFaint : Theme.line
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 9
            color: card.isOn ? Theme.ink : Theme.sidebar
            SymbolIcon {
                anchors.centerIn: parent
                width: 14; height: 14
                name: card.symbol
                color: card.isOn ? Theme.background : Theme.textSecondary
            }
        }
        Text {
            Layout.topMargin: 12
            text: card.title
            textFormat: Text.PlainText
            font: Theme.system(14, Font.DemiBold)
            color: Theme.ink
        }
        Text {
            Layout.topMargin: 1
            Layout.fillWidth: true
            text: card.detail
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.system(12)
            color: Theme.textTertiary
        }
        Rectangle {
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.lineSoft
        }
        Text {
            objectName: "sourceCard.captures"
            Layout.fillWidth: true
            text: card.captures
            textFormat: Text.PlainText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 11.5 * 0.85
            font: Theme.system(11.5, Font.Medium)
            color: card.isOn ? Theme.textSecondary : Theme.textTertiary
        }
    }
    Pressable {
        id: mouse
        objectName: "sourceCard.press"
        anchors.fill: parent
        name: card.title
        description: card.detail + " " + card.captures
        role: Accessible.RadioButton
        checkable: true
        checked: card.isOn
        ringRadius: 12
        onActivated: card.clicked()
    }
}
