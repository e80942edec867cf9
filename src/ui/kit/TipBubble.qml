import QtQuick
import Orlatch.Kit

// A tip's card: the text on a dark rounded card, the same in light and dark.
Rectangle {
    id: bubble
    property string text

    implicitWidth: label.width + 18
    implicitHeight: label.implicitHeight + 12
    radius: 6
    color: Qt.rgba(0.16, 0.16, 0.16, 0.96)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    FontMetrics { id: metrics; font: label.font }
    Text {
        id: natural
        visible: false
        text: bubble.text
        textFormat: Text.PlainText
        font: label.font
    }
    Text {
        id: label
        objectName: "tip.text"
        x: 9
        y: 6
        width: Math.min(Math.ceil(natural.implicitWidth), 300)
        text: bubble.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.system(12)
        color: Qt.rgba(1, 1, 1, 0.95)
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(metrics.height) + 2
    }
}
