import QtQuick

// The pointer's watch for one item's tip.
HoverHandler {
    property QtObject tip
    onHoveredChanged: if (tip) { if (hovered) tip.enter(); else tip.leave() }
}
