import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orlatch.Kit

// One found quote: the recording's title, its date and the passage's time over
// the quote (two lines at most). A click opens the recording there. Placed 10
// to the left of the text column and 20 wider, so that its hover background
// reaches beyond the column while its text keeps to it.
T.AbstractButton {
    id: row
    required property int index
    required property string title
    required property string date
    required property string time
    required property string quote
    required property string recording
    required property real start
    property var pane

    objectName: "ask.hit." + index
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    PressKeys.enabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: row.title + " " + row.time + " " + row.quote
    onClicked: row.pane.openHit(row.recording, row.start)

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: row.hovered || row.visualFocus ? Theme.hover : "transparent"
        }
        Rectangle { width: parent.width; height: 1; color: Theme.lineSoft }
    }

    contentItem: ColumnLayout {
        spacing: 2
        Item {
            id: metaLine
            Layout.fillWidth: true
            implicitHeight: Math.max(titleText.implicitHeight, rest.implicitHeight)
            Text {
                id: titleText
                objectName: "ask.hit.title"
                width: Math.max(0, Math.min(implicitWidth, metaLine.width - rest.implicitWidth - 5))
                text: row.title
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                id: rest
                objectName: "ask.hit.when"
                x: titleText.width + (titleText.width > 0 ? 5 : 0)
                text: (row.date.length > 0 ? "· " + row.date + " " : "") + "· " + row.time
                textFormat: Text.PlainText
                font: Theme.monoDigits(11.5)
                color: Theme.textTertiary
            }
        }
        Text {
            objectName: "ask.hit.quote"
            Layout.fillWidth: true
            text: row.quote
            textFormat: Text.PlainText
            font: Theme.system(13)
            color: Theme.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(quoteMetrics.height) + 2
            FontMetrics { id: quoteMetrics; font: Theme.system(13) }
        }
    }
}
