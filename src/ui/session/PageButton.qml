import QtQuick
import Orlatch.Kit

// The kit's button as the page uses it: Return and Enter press it as Space does.
KestButton {
    id: button
    Accessible.name: text
    Keys.onReturnPressed: if (button.enabled) button.clicked()
    Keys.onEnterPressed: if (button.enabled) button.clicked()
}
