import QtQuick
import Orlatch.Kit

// A card frame for panels: the panel ground clipped to `radius`, and an inner
// border that glows in the brand colour with `glow`. The content is not clipped.
Item {
    id: card
    property real radius: 10
    property bool glow: false
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    VisualEffectBackground {
        anchors.fill: parent
        radius: card.radius
        material: "popover"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: card.glow ? Theme.alpha(Theme.brand, 0.35) : Theme.alpha(Theme.line, 0.5)
    }
}
