import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orlatch.Kit

// A Markdown row traced to the transcript. With `offersJump`, a jump button at
// its end (seen while the pointer is on the row, its room always kept)
// signals `jump` with the row's source `text`.
Item {
    id: line
    property string text
    property real leftInset: 0
    property bool offersJump: false
    default property alias content: holder.data
    signal jump(string text)

    readonly property Item row: holder.children.length > 0 ? holder.children[0] : null
    implicitHeight: Math.max(row ? row.implicitHeight : 0, offersJump ? button.implicitHeight : 0)

    HoverHandler { id: hover; enabled: line.offersJump }

    Item {
        id: holder
        x: line.leftInset
        width: line.width - line.leftInset - (line.offersJump ? button.width + 6 : 0)
        height: line.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => holder.width)
        }
    }
    T.AbstractButton {
        id: button
        objectName: "sourceLine.jump"
        visible: line.offersJump
        anchors.right: parent.right
        y: 2
        implicitWidth: 16
        implicitHeight: 16
        opacity: hover.hovered || button.visualFocus ? 1 : 0
        focusPolicy: Qt.TabFocus
        QuickTip.text: qsTr("看这一条对应的原话")
        Accessible.name: qsTr("看这一条对应的原话")
        // Space, Return and Enter press it, once each, whatever an instance adds.
        PressKeys.enabled: true
        contentItem: SymbolIcon { name: "text.magnifyingglass"; color: Theme.brandText }
        onClicked: line.jump(line.text)
    }
}
