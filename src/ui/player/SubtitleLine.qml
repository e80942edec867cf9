import QtQuick
import Orlatch.Kit
import Orlatch.Player

// The cue on screen now, white on a dark box; it takes no clicks, so they reach the picture.
Rectangle {
    id: line
    required property SubtitleTrack track
    property real size: 17
    property real maximumWidth: 400
    readonly property real sidePadding: track.sidePadding(size)
    readonly property real verticalPadding: track.verticalPadding(size)

    visible: track.text.length > 0
    width: Math.min(label.implicitWidth + 2 * sidePadding, maximumWidth)
    height: label.implicitHeight + 2 * verticalPadding
    radius: 4
    color: Theme.alpha(Theme.videoShade, 0.62)

    Text {
        id: label
        objectName: "subtitleLine.text"
        x: line.sidePadding
        y: line.verticalPadding
        width: line.width - 2 * line.sidePadding
        text: line.track.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Theme.system(line.size, Theme.Medium)
        color: Theme.onVideo
    }
}
