import QtQuick
import Orlatch.Kit

// A level bar 4 high: the bar covers √level × 1.2 of the width, at least 4.
Item {
    id: meter
    property real level: 0
    readonly property real barWidth: Math.max(width * Math.min(Math.fround(Math.fround(Math.sqrt(Math.max(level, 0))) * Math.fround(1.2)), 1), 4)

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
        width: meter.barWidth
        color: Theme.brand
        Behavior on width { enabled: !Theme.reduceMotion; NumberAnimation { duration: 100; easing.type: Easing.Linear } }
    }
}
