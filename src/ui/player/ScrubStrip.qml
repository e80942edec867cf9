import QtQuick
import Qt5Compat.GraphicalEffects
import Orlatch.Kit
import Orlatch.Player

// The page's thin timeline: the track, the played part, a tick per mark; while
// the pointer is over it a knob at the playback position and, above the
// pointer, what was said there. Click or drag to seek; ← and → step 5 s.
Item {
    id: strip
    required property ScrubStripModel model

    implicitHeight: 16
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("播放进度")
    Accessible.description: model.timeText
    Keys.onLeftPressed: model.step(-1)
    Keys.onRightPressed: model.step(1)

    onWidthChanged: model.width = width
    Component.onCompleted: { model.width = width; model.appear() }

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: strip.model.trackHeight
        radius: height / 2
        color: Theme.fill
        border.width: strip.activeFocus ? 1 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
        Behavior on height { enabled: !Theme.reduceMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Rectangle {
        objectName: "scrub.played"
        anchors.verticalCenter: parent.verticalCenter
        width: strip.model.playedWidth
        height: track.height
        radius: height / 2
        color: Theme.brand
    }
    Repeater {
        model: strip.model.ticks
        delegate: Rectangle {
            required property real modelData
            x: modelData
            anchors.verticalCenter: parent.verticalCenter
            width: 2
            height: track.height + 5
            radius: 1
            color: Theme.alpha(Theme.ink, 0.55)
        }
    }
    Rectangle {
        objectName: "scrub.knob"
        visible: strip.model.active
        x: strip.model.knobX
        anchors.verticalCenter: parent.verticalCenter
        width: 11
        height: 11
        radius: 5.5
        color: Theme.brand
        border.width: 0.5
        border.color: Theme.alpha(Theme.videoShade, 0.2)
    }

    MouseArea {
        objectName: "scrub.area"
        anchors.fill: parent
        hoverEnabled: true
        enabled: strip.enabled
        property real pressX: 0
        onPositionChanged: (mouse) => {
            if (pressed)
                strip.model.drag(mouse.x)
            else
                strip.model.hover(mouse.x)
        }
        onEntered: strip.model.hover(mouseX)
        onExited: if (!pressed) strip.model.leave()
        onPressed: (mouse) => { pressX = mouse.x; strip.model.drag(mouse.x) }
        onReleased: (mouse) => {
            strip.model.release(mouse.x, mouse.x - pressX)
            if (!containsMouse)
                strip.model.leave()
        }
        // The press taken away (the window left, a popup): the drag ends where it had got to.
        onCanceled: strip.model.cancel()
    }

    // What was said under the pointer, or the mark there.
    Rectangle {
        id: bubble
        objectName: "scrub.bubble"
        visible: strip.model.bubbleShown
        x: strip.model.bubbleX
        y: -34
        width: bubbleRow.implicitWidth + 18
        height: bubbleRow.implicitHeight + 10
        radius: 7
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
        layer.enabled: visible
        layer.effect: DropShadow { color: Qt.rgba(0, 0, 0, 0.12); radius: 6; samples: 13; verticalOffset: 2 }
        onWidthChanged: strip.model.bubbleWidth = width
        Component.onCompleted: strip.model.bubbleWidth = width

        Row {
            id: bubbleRow
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                visible: strip.model.bubbleSymbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: strip.model.bubbleSymbol
                color: Theme.brandText
            }
            Text {
                objectName: "scrub.bubble.time"
                anchors.verticalCenter: parent.verticalCenter
                text: strip.model.bubbleTime
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5, Theme.Semibold)
                color: Theme.ink
            }
            Text {
                objectName: "scrub.bubble.text"
                visible: text.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: strip.model.bubbleText
                textFormat: Text.PlainText
                maximumLineCount: 1
                font: Theme.system(11.5)
                color: Theme.textSecondary
            }
        }
    }
}
