import QtQuick
import Orlatch.Kit

// The permission list over a PermissionList (`list`): plain in the guide,
// inset inside the settings' card.
Column {
    id: view
    objectName: "permissionList"
    required property var list
    spacing: 0

    Repeater {
        model: view.list.rows
        delegate: PermissionRow {
            list: view.list
            x: view.list.inCard ? 14 : 0
            width: view.width - 2 * x
        }
    }
    SpeechModelRow {
        list: view.list
        x: view.list.inCard ? 14 : 0
        width: view.width - 2 * x
    }
}
