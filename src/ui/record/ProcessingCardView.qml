import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// One import in progress: where it comes from, its name, its stage, a bar or
// the failure, and what comes next, with cancel or dismiss.
Rectangle {
    id: card
    required property var card
    signal pressed(string id)

    objectName: "processingCard"
    implicitHeight: column.implicitHeight + 23
    radius: 11
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 13
        anchors.rightMargin: 13
        anchors.topMargin: 12
        spacing: 0
        RowLayout {
            spacing: 5
            SymbolIcon {
                width: 9.5; height: 9.5
                Layout.preferredWidth: 9.5; Layout.preferredHeight: 9.5
                name: card.card.isLink ? "link" : "square.and.arrow.down"
                color: Theme.textTertiary
            }
            Text {
                Layout.fillWidth: true
                text: card.card.sourceLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.system(11)
                color: Theme.textTertiary
            }
        }
        Text {
            objectName: "processingCard.name"
            Layout.topMargin: 4
            Layout.fillWidth: true
            text: card.card.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.system(13, Font.DemiBold)
            color: Theme.ink
            QuickTip.text: card.card.name
        }
        Text {
            objectName: "processingCard.status"
            Layout.topMargin: 6
            Layout.fillWidth: true
            text: card.card.status
            textFormat: Text.PlainText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 12 * 0.8
            font: Theme.system(12, card.card.statusStyle === "queued" ? Font.Normal : Font.DemiBold)
            color: card.card.statusStyle === "failed" ? Theme.brandDeep
                 : card.card.statusStyle === "queued" ? Theme.textTertiary : Theme.brandText
        }
        TextEdit {
            objectName: "processingCard.message"
            visible: card.card.bar === "none"
            Layout.topMargin: 2
            Layout.fillWidth: true
            text: card.card.message
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Theme.system(11.5)
            color: Theme.textSecondary
            selectionColor: Theme.selection
        }
        Item {
            objectName: "processingCard.bar"
            visible: card.card.bar !== "none"
            Layout.topMargin: 8
            Layout.fillWidth: true
            implicitHeight: 3
            Rectangle { anchors.fill: parent; radius: 1.5; color: Theme.lineSoft }
            Rectangle {
                objectName: "processingCard.fill"
                visible: card.card.bar === "fill"
                height: 3; radius: 1.5
                width: Math.max(parent.width * card.card.fraction, 3)
                color: Theme.brandDeep
            }
            Rectangle {
                id: pulse
                visible: card.card.bar === "pulse"
                anchors.fill: parent
                radius: 1.5
                color: Qt.rgba(Theme.brandDeep.r, Theme.brandDeep.g, Theme.brandDeep.b, 0.35)
                opacity: 1.0 - 0.6 * beat.wave
                SteppedMotion {
                    id: beat
                    running: card.card.bar === "pulse"
                    steps: 14
                }
            }
        }
        RowLayout {
            Layout.topMargin: 8
            Layout.fillWidth: true
            Text {
                objectName: "processingCard.footer"
                Layout.fillWidth: true
                text: card.card.footer
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.system(11.5)
                color: Theme.textTertiary
            }
            Item { Layout.minimumWidth: 6 }
            LinkButton {
                objectName: "processingCard.button"
                text: card.card.button
                font: Theme.system(11.5)
                onClicked: card.pressed(card.card.id)
            }
        }
    }
}
