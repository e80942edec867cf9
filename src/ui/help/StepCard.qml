import QtQuick
import Orlatch.Kit

// One of the three numbered step cards.
Rectangle {
    id: card
    property string number
    property string heading
    property string body
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 4
        Text {
            text: card.number
            textFormat: Text.PlainText
            font: Theme.serif(20)
            color: Theme.textFaint
        }
        Text {
            width: column.width
            text: card.heading
            textFormat: Text.PlainText
            font: Theme.system(14, Theme.Semibold)
            color: Theme.ink
            wrapMode: Text.Wrap
        }
        Text {
            width: column.width
            text: card.body
            textFormat: Text.PlainText
            font: Theme.system(12.5)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(metrics.height) + 3
            FontMetrics { id: metrics; font: Theme.system(12.5) }
        }
    }
}
