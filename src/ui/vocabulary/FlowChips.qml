import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit
import Orlatch.Vocabulary

// Small toggle chips over `items` that flow and wrap like words: a picked chip
// is tinted with a check mark, the others show a plus. `picked` and the tips
// are the caller's; a click only calls `toggle(text)`.
WrapLayout {
    id: flow
    property var items: []
    property var picked: []
    property var help: function (text) { return "" }
    signal toggle(string text)

    spacing: 6

    Repeater {
        model: flow.items
        // A check box that follows `picked`: pressing it asks for the change.
        T.CheckBox {
            id: chip
            required property string modelData
            readonly property bool isPicked: flow.picked.indexOf(modelData) >= 0
            objectName: "chip." + modelData
            implicitWidth: label.implicitWidth + 16
            implicitHeight: 24
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            checked: isPicked
            nextCheckState: function () { return chip.checkState }
            indicator: null
            Accessible.name: modelData
            QuickTip.text: flow.help(modelData)
            onClicked: flow.toggle(modelData)
            PressKeys.enabled: true

            background: Rectangle {
                radius: 12
                color: chip.isPicked ? Theme.brandSoft : Theme.track
                border.width: chip.visualFocus ? 2 : 0
                border.color: Theme.alpha(Theme.brand, 0.6)
            }
            contentItem: Item {
                Row {
                    id: label
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        name: chip.isPicked ? "checkmark" : "plus"
                        color: chipText.color
                    }
                    Text {
                        id: chipText
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        textFormat: Text.PlainText
                        font: Theme.system(12)
                        color: chip.isPicked ? Theme.brandText : Theme.label
                    }
                }
            }
        }
    }
}
