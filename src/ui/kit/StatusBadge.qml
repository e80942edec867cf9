import QtQuick
import Orlatch.Kit

// A symbol on a disc inside a ring: `size` across the disc, 8 more with the ring.
// Tones: "brand", "brandSoft", "success", "neutral".
Rectangle {
    id: badge
    property string symbol
    property string tone: "brand"
    property real size: 24

    readonly property var look: tone === "brandSoft" ? { symbol: Theme.brandText, fill: Theme.brandSoft, halo: Theme.alpha(Theme.brand, 0.10) }
                              : tone === "success" ? { symbol: "white", fill: Theme.success, halo: Theme.alpha(Theme.success, 0.14) }
                              : tone === "neutral" ? { symbol: Theme.secondaryLabel, fill: Theme.fill, halo: Theme.track }
                              : { symbol: Theme.onInk, fill: Theme.brand, halo: Theme.alpha(Theme.brand, 0.10) }

    implicitWidth: size + 8
    implicitHeight: size + 8
    radius: width / 2
    color: look.halo

    Rectangle {
        anchors.centerIn: parent
        width: badge.size
        height: badge.size
        radius: width / 2
        color: badge.look.fill
        SymbolIcon {
            anchors.centerIn: parent
            width: badge.size * 0.45
            height: width
            name: badge.symbol
            color: badge.look.symbol
        }
    }
}
