import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// A newer release: its version and title, download, what changed, or skip it.
Rectangle {
    id: card
    required property var sidebar
    readonly property var release: sidebar.update

    objectName: "sidebar.updateCard"
    implicitHeight: column.implicitHeight + 20
    radius: 9
    color: Theme.surface
    border.color: Theme.line

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: qsTr("新版本 %1").arg(card.release.version || "")
                textFormat: Text.PlainText
                font: Theme.system(12.5, Font.DemiBold)
                color: Theme.ink
            }
            Text {
                text: "✕"
                textFormat: Text.PlainText
                font: Theme.system(9.5, Font.DemiBold)
                color: Theme.textFaint
                QuickTip.text: qsTr("这个版本先不更新")
                Pressable {
                    objectName: "updateCard.dismiss"
                    anchors.fill: parent
                    anchors.margins: -3
                    name: qsTr("这个版本先不更新")
                    ringRadius: 3
                    onActivated: card.sidebar.dismissUpdate()
                }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: (card.release.title || "").length > 0
            text: card.release.title || ""
            textFormat: Text.PlainText
            font: Theme.system(12)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 12
            Text {
                text: qsTr("下载")
                textFormat: Text.PlainText
                font: Theme.system(12, Font.DemiBold)
                color: Theme.brand
                Pressable {
                    objectName: "updateCard.download"
                    anchors.fill: parent
                    anchors.margins: -2
                    name: qsTr("下载")
                    role: Accessible.Link
                    ringRadius: 3
                    onActivated: card.sidebar.openDownloadPage()
                }
            }
            Text {
                text: qsTr("更新了什么")
                textFormat: Text.PlainText
                font: Theme.system(12)
                color: Theme.textTertiary
                Pressable {
                    objectName: "updateCard.changelog"
                    anchors.fill: parent
                    anchors.margins: -2
                    name: qsTr("更新了什么")
                    role: Accessible.Link
                    ringRadius: 3
                    onActivated: card.sidebar.openChangelog()
                }
            }
        }
    }
}
