import QtQuick
import Orlatch.Kit

// The caption over a group of rows.
Text {
    topPadding: 14
    bottomPadding: 4
    leftPadding: 12
    rightPadding: 12
    textFormat: Text.PlainText
    font: Theme.eyebrow
    color: Theme.textTertiary
    elide: Text.ElideRight
}
