import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// A settings picker over an OptionList: the marked entry's label and a chevron,
// kept at its own width. A click, Space or Return opens the list, where the arrow
// keys move, Return or Space picks and Escape closes; notes between the entries
// cannot be picked. `title` names it for assistive tools and is not shown.
T.AbstractButton {
    id: picker
    required property var options
    property string title
    property real menuWidth: 240
    signal picked(string value)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: Math.min(line.implicitWidth + 20, 320)
    implicitHeight: 26
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: title
    Accessible.description: label.text
    PressKeys.enabled: true
    onClicked: menu.open()

    background: Rectangle {
        radius: Theme.radius.small
        color: picker.hovered || menu.visible ? Theme.hover : Theme.track
        border.width: picker.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
    contentItem: Item {
        Row {
            id: line
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            spacing: 6
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 280)
                text: picker.options.currentIndex >= 0 ? picker.options.currentLabel : "—"
                textFormat: Text.PlainText
                font: Theme.system(12.5)
                color: Theme.ink
                elide: Text.ElideRight
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "chevron.down"
                color: Theme.textSecondary
            }
        }
    }

    function pick(row) {
        if (row < 0 || row >= list.count || list.itemAtIndex(row) === null)
            return
        const entry = list.itemAtIndex(row)
        if (entry.isNote)
            return
        menu.close()
        picker.picked(entry.entryValue)
    }
    function step(from, by) {
        for (let i = from + by; i >= 0 && i < list.count; i += by) {
            const entry = list.itemAtIndex(i)
            if (entry && !entry.isNote)
                return i
        }
        return from
    }

    Popup {
        id: menu
        objectName: picker.objectName + ".menu"
        y: picker.height + 4
        x: Math.min(0, picker.width - width)
        width: Math.max(picker.width, picker.menuWidth)
        height: Math.min(list.contentHeight + topPadding + bottomPadding, 380)
        padding: 6
        focus: true
        background: Rectangle {
            radius: Theme.radius.large
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
        }
        onOpened: {
            const marked = picker.options.currentIndex
            list.currentIndex = marked >= 0 ? marked : picker.step(-1, 1)
            list.positionViewAtIndex(Math.max(0, list.currentIndex), ListView.Contain)
            list.forceActiveFocus()
        }
        onClosed: if (picker.visible) picker.forceActiveFocus()

        contentItem: ListView {
            id: list
            objectName: picker.objectName + ".list"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: picker.options
            reuseItems: false
            cacheBuffer: 4000  // every row made, so the keys can step over the notes
            keyNavigationEnabled: false
            Accessible.role: Accessible.List
            Accessible.name: picker.title
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            Keys.onUpPressed: currentIndex = picker.step(currentIndex, -1)
            Keys.onDownPressed: currentIndex = picker.step(currentIndex, 1)
            Keys.onReturnPressed: picker.pick(currentIndex)
            Keys.onEnterPressed: picker.pick(currentIndex)
            Keys.onSpacePressed: picker.pick(currentIndex)
            Keys.onEscapePressed: menu.close()

            delegate: Item {
                id: entry
                required property int index
                required property string label
                required property string value
                required property bool note
                required property bool selected
                readonly property bool isNote: note
                readonly property string entryValue: value
                width: ListView.view.width
                height: note ? noteText.implicitHeight + 10 : 28

                Text {
                    id: noteText
                    visible: entry.note
                    y: 6
                    x: 8
                    width: entry.width - 16
                    text: entry.label
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
                T.ItemDelegate {  // a list item to screen readers
                    objectName: picker.objectName + ".entry." + entry.value
                    visible: !entry.note
                    anchors.fill: parent
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.name: entry.label
                    Accessible.selected: entry.selected
                    onClicked: picker.pick(entry.index)
                    background: Rectangle {
                        radius: Theme.radius.small
                        color: parent.hovered || list.currentIndex === entry.index ? Theme.hover : "transparent"
                        border.width: list.activeFocus && list.currentIndex === entry.index ? 1 : 0
                        border.color: Theme.alpha(Theme.brand, 0.6)
                    }
                    contentItem: Item {
                        SymbolIcon {
                            visible: entry.selected
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12
                            height: 12
                            name: "checkmark"
                            color: Theme.ink
                        }
                        Text {
                            x: 24
                            width: parent.width - 30
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.label
                            textFormat: Text.PlainText
                            font: Theme.body
                            color: Theme.ink
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
