import QtQuick
import Orlatch.Kit

// A level bar 4 high: the bar covers √level × 1.2 of the width, at least 4. The level comes ten
// times a second; the bar takes it on the app's beat, in the frames of the window's other motions.
Item {
    id: meter
    property real level: 0
    readonly property real barWidth: widthFor(level)

    function widthFor(l) {
        return Math.max(width * Math.min(Math.fround(Math.fround(Math.sqrt(Math.max(l, 0))) * Math.fround(1.2)), 1), 4)
    }

    implicitWidth: 120
    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.track
    }
    Rectangle {
        objectName: "levelMeter.bar"
        height: parent.height
        radius: height / 2
        width: meter.widthFor(drawn.value)
        color: Theme.brand
    }
    SteppedMotion {
        id: drawn
        running: true
        steps: 1
        source: meter.level
    }
}
