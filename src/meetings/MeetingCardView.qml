import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// The meeting card: one row of icon, two lines and the form's buttons. The
// texts and the actions come from C++ (vm: MeetingCardModel, form: MeetingCardForm).
Window {
    id: card
    objectName: "meetingCard"
    required property QtObject vm
    required property QtObject form

    title: "Orlatch"
    color: "transparent"
    width: 420
    height: body.height

    Rectangle {
        id: body
        width: 420
        height: row.implicitHeight + 20
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.line

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            Rectangle {
                objectName: "meetingCard.icon"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                Layout.alignment: Qt.AlignVCenter
                radius: 8
                color: card.vm.kind === "ask" ? Theme.brandSoft : Theme.alpha(Theme.brand, 0.12)
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    name: card.vm.kind === "ask" ? "video" : "record.circle"
                    color: card.vm.kind === "ask" ? Theme.brandDeep : Theme.brand
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Text {
                    objectName: "meetingCard.title"
                    Layout.fillWidth: true
                    text: card.vm.title
                    textFormat: Text.PlainText
                    font: Theme.system(13, Theme.Semibold)
                    color: Theme.label
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "meetingCard.subtitle"
                    Layout.fillWidth: true
                    text: card.vm.subtitle
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignVCenter
                spacing: 6
                KestButton {
                    objectName: "meetingCard.decline"
                    visible: card.vm.kind === "ask"
                    kind: "text"; size: "small"
                    text: qsTr("不用")
                    onClicked: card.form.secondary()
                }
                KestButton {
                    objectName: "meetingCard.record"
                    visible: card.vm.kind === "ask"
                    kind: "primary"; size: "small"
                    text: qsTr("录这个会议")
                    onClicked: card.form.primary()
                }
                KestButton {
                    objectName: "meetingCard.discard"
                    visible: card.vm.kind === "recording"
                    kind: "text"; size: "small"
                    text: qsTr("不要这段")
                    QuickTip.text: qsTr("停止录制，这段录音移到回收站")
                    onClicked: card.form.secondary()
                }
                KestButton {
                    objectName: "meetingCard.ok"
                    visible: card.vm.kind === "recording"
                    kind: "secondary"; size: "small"
                    text: qsTr("好")
                    onClicked: card.form.close()
                }
                KestButton {
                    objectName: "meetingCard.keep"
                    visible: card.vm.kind === "ending"
                    kind: "primary"; size: "small"
                    text: qsTr("继续录")
                    onClicked: card.form.primary()
                }
            }
        }
    }
}
