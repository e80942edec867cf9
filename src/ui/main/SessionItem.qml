import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One recording: title, meta line with its state, then its job's progress,
// the search excerpt or the one-line summary.
Rectangle {
    id: row
    required property var data
    signal clicked()
    signal menuRequested()

    objectName: "sidebar.session." + data.id
    implicitHeight: column.implicitHeight + 14
    radius: 8
    color: data.selected ? Theme.selection : area.containsMouse ? Theme.hover : "transparent"

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 2
        Text {
            objectName: "sessionItem.title"
            Layout.fillWidth: true
            text: row.data.title
            textFormat: Text.PlainText
            font: Theme.system(13.5, Font.Medium)
            color: Theme.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 5
            Text {
                text: row.data.inPerson ? "●" : "◍"
                font: Theme.system(8)
                color: Theme.textFaint
            }
            Text {
                text: row.data.metaLine
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.textTertiary
            }
            Text {
                visible: row.data.stateMark.length > 0
                text: row.data.stateMark
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.brandText
            }
            Text {
                visible: row.data.failed
                text: qsTr("· 总结失败")
                font: Theme.monoDigits(11.5)
                color: Theme.danger
            }
        }
        RowLayout {
            visible: row.data.status.length > 0
            spacing: 6
            Spinner { width: 10; height: 10 }
            Text {
                Layout.fillWidth: true
                text: row.data.status
                textFormat: Text.PlainText
                font: Theme.system(11.5)
                color: Theme.brandText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Text {
            objectName: "sessionItem.excerpt"
            Layout.fillWidth: true
            visible: row.data.status.length === 0 && text.length > 0
            text: row.data.snippet.length > 0 ? row.data.snippet : row.data.summary
            textFormat: Text.PlainText
            font: Theme.system(12)
            color: row.data.selected ? Theme.textSecondary : Theme.textTertiary
            wrapMode: Text.Wrap
            maximumLineCount: row.data.snippet.length > 0 ? 2 : 1
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => mouse.button === Qt.RightButton ? row.menuRequested() : row.clicked()
    }
}
