import QtQuick
import Orlatch.Kit

// Whether this computer can record what the chosen source needs.
Item {
    id: line
    required property var permission

    objectName: "permissionLine"
    implicitHeight: row.implicitHeight
    TextMetrics {
        id: measure
        text: line.permission.text
        font: Theme.system(12.5)
    }
    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 7
        Rectangle {
            objectName: "permissionLine.dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6; height: 6; radius: 3
            color: line.permission.allGood ? Theme.success : Theme.brand
        }
        Text {
            objectName: "permissionLine.text"
            width: Math.min(Math.ceil(measure.advanceWidth) + 1, Math.max(line.width - 140, 100))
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
}
