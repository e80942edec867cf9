import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A pop-up menu of speech languages: `languages` is a list of {value, text,
// header}; a header is a note that cannot be picked. `picked(value)` says which.
KestButton {
    id: button
    required property var languages
    property string current
    property string label
    signal picked(string value)

    kind: "secondary"
    size: "small"
    text: button.label + "  ▾"
    Accessible.name: qsTr("识别语言")
    onClicked: menu.open()

    PlainMenu {
        id: menu
        objectName: "languageMenu"
        y: button.height
        Repeater {
            model: button.languages
            delegate: PlainMenuItem {
                required property var modelData
                text: modelData.text
                enabled: !modelData.header
                checkable: !modelData.header
                checked: modelData.value === button.current
                font: modelData.header ? Theme.caption : Theme.body
                onTriggered: button.picked(modelData.value)
            }
        }
    }
}
