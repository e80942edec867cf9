import QtQuick
import Orlatch.Kit
import Orlatch.Onboarding

// Laid over the window's content: while a hint shows and its control is on
// screen, everything but the control is dimmed, the control is ringed and the
// hint's bubble stands beside it. Clicks in the ring reach the control; a click
// on the dim or "知道了" closes the hint for good. `center` none: the app's.
Item {
    id: host
    property var center: null
    objectName: "spotlight"

    SpotlightTracker {
        id: tracker
        anchors.fill: parent
        center: host.center
    }

    Item {
        id: spotlightLayer
        objectName: "spotlight.layer"
        anchors.fill: parent
        opacity: tracker.drawn ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

        SpotlightDim {
            objectName: "spotlight.dim"
            anchors.fill: parent
            hole: tracker.hole
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.6 : 0.45)
            onClicked: tracker.close()
        }
        Rectangle {
            objectName: "spotlight.ring"
            x: tracker.hole.x
            y: tracker.hole.y
            width: tracker.hole.width
            height: tracker.hole.height
            radius: 9
            color: "transparent"
            border.width: 2
            border.color: Theme.brand
        }
        // The bubble's file is read when a hint first shows: its shadow's effects are not a
        // start's to load.
        Loader {
            id: bubble
            objectName: "spotlight.bubble"
            readonly property var placement: tracker.place(tracker.hole, Qt.size(width, height),
                                                           Qt.rect(0, 0, spotlightLayer.width, spotlightLayer.height), tracker.anchorX)
            x: placement.x
            y: placement.y
            active: layer.visible || item !== null
            Component.onCompleted: setSource("SpotlightBubble.qml")
            onLoaded: {
                item.below = Qt.binding(() => bubble.placement.below)
                item.tailX = Qt.binding(() => bubble.placement.tailX)
                item.text = Qt.binding(() => tracker.text)
            }
            Connections {
                target: bubble.item
                function onClose() { tracker.close() }
            }
        }
    }
}
