import QtQuick
import Orlatch.Kit

// The app's mark, as the tray draws it: a ring with a red dot.
Item {
    implicitWidth: 30
    implicitHeight: 30
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: width / 10
        border.color: Theme.ink
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 0.36
        height: width
        radius: width / 2
        color: Theme.brand
    }
}
