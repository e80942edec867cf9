import QtQuick
import Orlatch.Guide
import Orlatch.Kit

// The first-run guide over the whole window, fading in with the keyboard.
OnboardingView {
    required property var view
    guide: view.guide
    focus: true
    opacity: 0
    Component.onCompleted: { opacity = 1; forceActiveFocus() }
    Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
}
