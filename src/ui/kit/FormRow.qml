import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One labelled row of a form section; the first row of a section has no divider.
Column {
    id: formRow
    property string label
    property bool divider: true
    default property alias trailing: trailingHolder.data
    // The width the trailing control may take beside the label, for one whose parts can give way.
    readonly property real trailingRoom: Math.max(0, width - 24 - labelText.implicitWidth - 2 * line.spacing - 12)

    width: parent ? parent.width : implicitWidth

    Rectangle {
        visible: formRow.divider
        width: formRow.width
        height: 1
        color: Theme.alpha(Theme.line, 0.6)
    }
    Item {
        width: formRow.width
        implicitWidth: line.implicitWidth + 24
        implicitHeight: Math.max(38, line.implicitHeight)
        RowLayout {
            id: line
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                id: labelText
                text: formRow.label
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.ink
                Layout.alignment: Qt.AlignVCenter
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
            Item {
                id: trailingHolder
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }
}
