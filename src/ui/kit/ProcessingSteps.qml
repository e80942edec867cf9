import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The card of a long job: its steps done, running and waiting. `note`
// undefined gives the default note; null gives none.
Rectangle {
    id: card
    property string title
    property var steps: []
    property int current: 0
    property string detail
    property var note: qsTr("可以关掉窗口去做别的，好了会通知你。")

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 36
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 0

        Text {
            width: parent.width
            bottomPadding: 12
            text: card.title
            textFormat: Text.PlainText
            font: Theme.serif(19)
            color: Theme.ink
            wrapMode: Text.Wrap
        }
        Repeater {
            model: card.steps
            RowLayout {
                id: step
                required property int index
                required property string modelData
                readonly property int state: index < card.current ? 0 : index === card.current ? 1 : 2
                width: column.width
                spacing: 10
                Item {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 6
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        visible: step.state !== 1
                        name: step.state === 0 ? "checkmark.circle.fill" : "circle"
                        color: step.state === 0 ? Theme.success : Theme.textFaint
                    }
                    Spinner {
                        anchors.centerIn: parent
                        visible: step.state === 1
                    }
                }
                Column {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 3
                    Text {
                        width: parent.width
                        text: step.modelData
                        textFormat: Text.PlainText
                        font: Theme.system(13.5, step.state === 1 ? Theme.Semibold : Theme.Regular)
                        color: step.state === 2 ? Theme.textTertiary : Theme.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        visible: step.state === 1 && card.detail.length > 0
                        width: parent.width
                        text: card.detail
                        textFormat: Text.PlainText
                        font: Theme.monoDigits(12)
                        color: Theme.textTertiary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
        Text {
            visible: card.note !== undefined && card.note !== null
            width: parent.width
            topPadding: 8
            text: visible ? card.note : ""
            textFormat: Text.PlainText
            font: Theme.system(12)
            color: Theme.textFaint
            wrapMode: Text.Wrap
        }
    }
}
