import QtQuick
import Orlatch.Kit

// A titled group of form rows on a card, with an optional footer.
Column {
    id: section
    property string title
    property var footer: undefined
    default property alias rows: card.data

    spacing: 6

    Text {
        text: section.title
        textFormat: Text.PlainText
        font: Theme.system(11, Theme.Semibold)
        color: Theme.secondaryLabel
        leftPadding: 4
    }
    Rectangle {
        width: section.width
        height: card.implicitHeight
        radius: 10
        color: Theme.surface
        border.width: 1
        border.color: Theme.alpha(Theme.line, 0.6)
        Column {
            id: card
            width: parent.width
        }
    }
    Text {
        visible: section.footer !== undefined && section.footer !== null
        width: section.width
        text: visible ? section.footer : ""
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.secondaryLabel
        leftPadding: 4
        wrapMode: Text.Wrap
    }
}
