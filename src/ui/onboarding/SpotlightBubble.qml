import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orlatch.Kit
import Orlatch.Onboarding

// A hint's bubble: its text, "知道了", and the tail pointing at the control,
// one shape with one shadow.
Item {
    id: bubble
    property string text
    property bool below: true
    property real tailX: 18
    signal close()

    width: 280
    implicitHeight: card.height
    height: implicitHeight
    Accessible.role: Accessible.AlertMessage
    Accessible.name: bubble.text

    // The tail stands 8 outside the card: the layer takes it in. The shadow is made when the
    // bubble first shows (its effect compiles a shader as it is made), not with the window.
    Item {
        id: shape
        y: -8
        width: bubble.width
        height: card.height + 16
        layer.enabled: shape.visible
        layer.effect: DropShadow {
            color: Qt.rgba(0, 0, 0, 0.25)
            radius: 14
            samples: 29
            verticalOffset: 6
            transparentBorder: true
        }

        Rectangle {
            id: card
            y: 8
            width: bubble.width
            height: column.implicitHeight + 28
            radius: 10
            color: Theme.surface
            // The bubble keeps its clicks from the page below.
            MouseArea { anchors.fill: parent }

            ColumnLayout {
                id: column
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10
                Text {
                    objectName: "spotlight.text"
                    Layout.fillWidth: true
                    text: bubble.text
                    textFormat: Text.PlainText
                    font: Theme.system(13)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(metrics.height) + 3
                    FontMetrics { id: metrics; font: Theme.system(13) }
                }
                KestButton {
                    objectName: "spotlight.gotIt"
                    Layout.alignment: Qt.AlignRight
                    kind: "primary"
                    size: "small"
                    text: qsTr("知道了")
                    onClicked: bubble.close()
                }
            }
        }
        SpotlightTail {
            width: 16
            height: 8
            x: bubble.tailX - 8
            y: bubble.below ? 0 : card.height + 8
            up: bubble.below
            color: Theme.surface
        }
    }
}
