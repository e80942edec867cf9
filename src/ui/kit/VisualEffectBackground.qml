import QtQuick
import Orlatch.Kit

// A panel's ground. The desktop offers no blurred materials to an app here:
// the popover material is the surface colour, slightly translucent.
Rectangle {
    property string material: "popover"
    color: Theme.alpha(Theme.surface, material === "popover" ? 0.97 : 0.92)
}
