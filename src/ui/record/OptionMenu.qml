import QtQuick
import QtQuick.Controls
import Orlatch.Kit
import Orlatch.Record

// An option pill that opens a list of choices; `rows` come from the view
// model ({label, value, selected, enabled, divider}), a choice calls `chosen`.
PillLabel {
    id: option
    property var rows: []
    property var reserve: []
    property string menuTitle
    property var extraRows: []  // {label, action} after the list
    readonly property double reserveWidth: PillMetrics.reserveWidth(reserve, value)
    signal chosen(string value)
    signal extra(string action)
    signal opening()

    chevron: true
    role: Accessible.ComboBox
    property bool openedByKeys: false
    onClicked: {
        option.openedByKeys = option.hasKeys
        option.opening()
        menuSlot.wanted = true
        menuSlot.item.open()
    }

    // The list takes the keyboard as it opens, on the chosen row: Up and Down (or Tab)
    // move, Space or Return chooses, Escape closes; the pill has the keyboard again after.
    // Its rows are made when it first opens.
    OnFirstUse {
        id: menuSlot
        sourceComponent: Component {
            Popup {
                id: menu
                objectName: option.objectName + ".menu"
                focus: true
                onOpened: {
                    const rows = Array.from(list.children).filter((c) => c.row !== undefined && c.row.visible && c.row.enabled)
                    const chosen = rows.find((c) => c.chosen) ?? rows[0]
                    if (chosen)
                        chosen.row.forceActiveFocus(Qt.TabFocusReason)
                }
                onClosed: if (option.openedByKeys && option.visible) option.forceKeys()
                y: option.height + 4
                padding: 6
                width: Math.max(option.width, 320)
                height: Math.min(list.implicitHeight + 12, 420)
                background: Rectangle {
                    radius: Theme.radius.large
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.line
                }
                contentItem: Flickable {
                    clip: true
                    contentHeight: list.implicitHeight
                    Column {
                        id: list
                        width: parent.width
                        Text {
                            visible: option.menuTitle.length > 0
                            text: option.menuTitle
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.textTertiary
                            leftPadding: 8
                            bottomPadding: 4
                        }
                        Repeater {
                            model: option.rows.concat(option.extraRows.length > 0 ? [{divider: true}] : [], option.extraRows)
                            delegate: Item {
                                required property var modelData
                                required property int index
                                readonly property Item row: hoverRow
                                readonly property bool chosen: !!modelData.selected
                                width: list.width
                                height: modelData.divider ? 9 : 26
                                Rectangle {
                                    visible: !!modelData.divider
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    height: 1
                                    color: Theme.lineSoft
                                }
                                HoverRow {
                                    id: hoverRow
                                    visible: !modelData.divider
                                    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                                    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                                    // A choice is a checkable row, checked while it is the one chosen
                                    // (screen readers hear it as a check box); an extra row is a button.
                                    checkable: modelData.action === undefined
                                    checked: !!modelData.selected
                                    objectName: option.objectName + ".row." + index
                                    anchors.fill: parent
                                    enabled: modelData.enabled !== false
                                    onClicked: {
                                        hoverRow.checked = Qt.binding(() => !!modelData.selected)
                                        menu.close()
                                        if (modelData.action !== undefined) option.extra(modelData.action)
                                        else option.chosen(modelData.value)
                                    }
                                    text: modelData.label ?? ""
                                    leftPadding: modelData.icon ? 46 : 26
                                    AppIcon {
                                        visible: !!modelData.icon
                                        entry: modelData.icon ?? ""
                                        x: 24
                                        width: 16; height: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    SymbolIcon {
                                        name: "checkmark"
                                        x: 8
                                        width: 11; height: 11
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: Theme.ink
                                        visible: !!modelData.selected
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
