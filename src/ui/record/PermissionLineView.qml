import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// Whether this computer can record what the chosen source needs.
RowLayout {
    id: line
    required property var permission

    objectName: "permissionLine"
    spacing: 7
    Rectangle {
        objectName: "permissionLine.dot"
        width: 6; height: 6; radius: 3
        color: line.permission.allGood ? Theme.success : Theme.brand
    }
    Text {
        objectName: "permissionLine.text"
        Layout.maximumWidth: line.width - 120
        text: line.permission.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.system(12.5)
        color: Theme.textTertiary
    }
    LinkButton {
        objectName: "permissionLine.open"
        visible: line.permission.canOpenSettings
        text: qsTr("打开声音设置")
        font: Theme.system(12.5)
        onClicked: line.permission.openSettings()
    }
}
