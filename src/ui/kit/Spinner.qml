import QtQuick
import Orlatch.Kit

// The small indeterminate spinner of a running step: it turns one spoke a beat.
Item {
    id: spinner
    property bool running: visible
    implicitWidth: 13
    implicitHeight: 13
    rotation: turn.step * 45
    Repeater {
        model: 8
        Rectangle {
            required property int index
            x: spinner.width / 2 - width / 2
            y: 0
            width: 1.6
            height: spinner.height * 0.28
            radius: 0.8
            color: Theme.textSecondary
            opacity: 0.25 + 0.75 * index / 7
            transform: Rotation { origin.x: 0.8; origin.y: spinner.height / 2; angle: index * 45 }
        }
    }
    SteppedMotion {
        id: turn
        running: spinner.running
        steps: 8
    }
}
