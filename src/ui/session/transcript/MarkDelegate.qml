import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orlatch.Kit

// One of the listener's marks under the paragraph it falls in: its kind's symbol,
// its label, time and note; a click plays from shortly before it. Its context
// menu (right click, or the menu key) edits the note, changes the kind or deletes it.
Item {
    id: row
    required property int paragraph
    required property int sub
    required property string text
    required property real markTime
    required property string markKind
    required property string markSymbol
    readonly property var list: ListView.view
    readonly property var tab: list.tab

    width: list.width
    height: label.height + 8

    SymbolIcon {
        x: row.list.columnX + 58 - width
        y: 8 + (label.height - height) / 2
        width: 10
        height: 10
        name: row.markSymbol
        color: Theme.brandDeep
    }
    T.AbstractButton {
        id: label
        objectName: "transcript.mark." + row.paragraph + "." + row.sub
        x: row.list.columnX + 70
        y: 8
        width: Math.min(implicitWidth, row.list.columnWidth - 70)
        implicitWidth: labelText.implicitWidth
        implicitHeight: labelText.implicitHeight
        enabled: true
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: row.text
        QuickTip.text: row.tab.playable ? qsTr("从标记前 15 秒开始播放") : ""
        onClicked: if (row.tab.playable) row.tab.playMark(row.markTime)
        PressKeys.enabled: true
        Keys.onMenuPressed: row.openMenu()
        contentItem: Text {
            id: labelText
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.system(12, Font.Medium)
            color: Theme.brandText
            opacity: label.hovered && row.tab.playable ? 0.8 : 1
        }
        background: Rectangle {
            color: "transparent"
            border.width: label.visualFocus ? 2 : 0
            border.color: Theme.alpha(Theme.brand, 0.6)
            radius: 3
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: row.openMenu()
        }
    }

    function openMenu() {
        if (!row.tab.canMark)
            return
        menuSlot.wanted = true
        menuSlot.item.popup(label, 0, label.height)
    }

    // Made when it first opens (see SpeakerTagView).
    OnFirstUse {
        id: menuSlot
        sourceComponent: Component {
            PlainMenu {
                id: menu
                objectName: "transcript.markMenu"
                PlainMenuItem {
                    objectName: "transcript.markMenu.note"
                    text: qsTr("修改笔记…")
                    onTriggered: row.tab.editMarkNote(row.markTime)
                }
                PlainMenu {
                    id: kinds
                    title: qsTr("改成")
                    Instantiator {
                        model: row.tab.markKinds(row.markKind)
                        delegate: PlainMenuItem {
                            required property var modelData
                            objectName: "transcript.markMenu.kind." + modelData.kind
                            text: modelData.label
                            enabled: !modelData.current
                            onTriggered: row.tab.setMarkKind(row.markTime, modelData.kind)
                        }
                        onObjectAdded: (index, object) => kinds.insertItem(index, object)
                        onObjectRemoved: (index, object) => kinds.removeItem(object)
                    }
                }
                PlainMenuItem {
                    objectName: "transcript.markMenu.delete"
                    text: qsTr("删除标记")
                    palette.windowText: Theme.danger
                    onTriggered: row.tab.deleteMark(row.markTime)
                }
            }
        }
    }
}
