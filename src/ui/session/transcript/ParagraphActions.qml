import QtQuick
import Qt5Compat.GraphicalEffects
import Orlatch.Kit

// The small floating bar of the paragraph under the pointer: copy with the time,
// edit, replace a misheard word everywhere, ask about the paragraph, mark it.
// Edit and mark show only when offered.
Rectangle {
    id: bar
    property bool canEdit: true
    property bool canMark: true
    property bool copied: false
    signal copy()
    signal edit()
    signal fix()
    signal ask()
    signal mark()

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: 8
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("这段的操作")

    layer.enabled: true
    layer.effect: DropShadow { color: Qt.rgba(0, 0, 0, 0.08); radius: 6; samples: 13; verticalOffset: 2 }

    Row {
        id: row
        x: 3
        y: 3
        spacing: 1
        ActionIcon {
            objectName: "transcript.actions.copy"
            symbol: bar.copied ? "checkmark" : "doc.on.doc"
            help: qsTr("复制这段（带时间）")
            onClicked: {
                bar.copy()
                bar.copied = true
                if (!copiedTimer.running)
                    copiedTimer.start()
            }
        }
        ActionIcon {
            objectName: "transcript.actions.edit"
            visible: bar.canEdit
            symbol: "pencil"
            help: qsTr("编辑这段：改字、合并、删除")
            onClicked: bar.edit()
        }
        ActionIcon {
            objectName: "transcript.actions.fix"
            symbol: "arrow.left.arrow.right"
            help: qsTr("全部替换：先选中听错的词再点，整场录音一起改")
            onClicked: bar.fix()
        }
        ActionIcon {
            objectName: "transcript.actions.ask"
            symbol: "bubble.left"
            help: qsTr("问这段：在下面的问答框里接着写问题")
            onClicked: bar.ask()
        }
        ActionIcon {
            objectName: "transcript.actions.mark"
            visible: bar.canMark
            symbol: "flag"
            help: qsTr("标记这段")
            onClicked: bar.mark()
        }
    }
    // Each press times its own 1.2 s from the first; a later press does not extend it.
    Timer { id: copiedTimer; interval: 1200; onTriggered: bar.copied = false }
}
