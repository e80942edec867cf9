import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Orlatch.Kit

// The on/off switch of settings and onboarding, read as a check box. Its `text`
// is not shown; it names the switch for assistive tools.
T.Switch {
    id: control
    property bool small: false
    focusPolicy: Qt.TabFocus

    readonly property real trackWidth: small ? 26 : 32
    readonly property real trackHeight: small ? 16 : 20
    readonly property real knob: trackHeight - 4

    implicitWidth: trackWidth
    implicitHeight: trackHeight
    Accessible.name: text
    Accessible.description: checked ? qsTr("开") : qsTr("关")
    // Space, Return and Enter turn it over, once each, whatever an instance adds.
    PressKeys.enabled: true

    contentItem: Item {}
    background: Rectangle {
        id: track
        width: control.trackWidth
        height: control.trackHeight
        radius: height / 2
        color: control.checked ? Theme.success : Theme.switchOff
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
        Behavior on color { enabled: !Theme.reduceMotion; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        Rectangle {
            id: knob
            width: control.knob
            height: control.knob
            radius: width / 2
            y: 2
            x: control.checked ? track.width - width - 2 : 2
            color: "white"
            Behavior on x { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            layer.enabled: true
            layer.effect: DropShadow { color: Qt.rgba(0, 0, 0, 0.3); radius: 1; samples: 3; verticalOffset: 1 }
        }
    }
}
