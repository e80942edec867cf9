import QtQuick
import Qt5Compat.GraphicalEffects
import Orlatch.Kit

// The soft shadow under a floating card: black at 12 % by default, `blur` wide,
// `offset` down. Laid behind the card, filling it.
RectangularGlow {
    property real radius: 10
    property real blur: 14
    property real offset: 6
    property real strength: 0.12
    anchors.fill: parent
    anchors.topMargin: offset
    anchors.bottomMargin: -offset
    z: -1
    glowRadius: blur / 2
    spread: 0
    cornerRadius: radius + glowRadius
    color: Theme.alpha("black", strength)
}
