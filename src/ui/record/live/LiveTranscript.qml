import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// The live transcript: timed paragraphs that only grow at the end, the text not
// yet final, and the end kept in sight unless the user scrolled away.
ListView {
    id: list
    // The list's model is the LiveTranscriptModel itself.
    readonly property var transcript: model

    objectName: "liveTranscript"
    clip: true
    spacing: Theme.space.l
    leftMargin: Theme.space.l
    rightMargin: Theme.space.l
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    cacheBuffer: 600

    delegate: ParagraphRow {
        width: list.width - list.leftMargin - list.rightMargin
    }

    header: Item {
        width: list.width - list.leftMargin - list.rightMargin
        // The list's padding above the first row.
        height: Theme.space.l + (emptyLine.text.length > 0 ? emptyLine.implicitHeight : 0)
        Text {
            id: emptyLine
            objectName: "liveTranscript.empty"
            y: Theme.space.l
            width: parent.width
            visible: text.length > 0
            text: list.transcript ? list.transcript.emptyText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.body
            color: Theme.textTertiary
        }
    }

    footer: Item {
        width: list.width - list.leftMargin - list.rightMargin
        // The volatile text and the list's padding below the last row.
        height: (volatileLine.visible ? volatileLine.implicitHeight + Theme.space.l : 0) + Theme.space.l
        Text {
            id: volatileLine
            objectName: "liveTranscript.volatile"
            visible: text.length > 0
            y: Theme.space.l
            x: 64
            width: parent.width - 64
            text: list.transcript ? list.transcript.volatileText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.reading.pixelSize + 5 + 4
            font: Theme.reading
            color: Theme.textSecondary
        }
    }

    // The user's own scrolling decides whether the end is followed.
    onMovementEnded: if (list.transcript) list.transcript.following = list.atYEnd
    Connections {
        target: list.transcript ? list.transcript : null
        ignoreUnknownSignals: true
        function onScrollToEnd() { Qt.callLater(list.positionViewAtEnd) }
    }
}
