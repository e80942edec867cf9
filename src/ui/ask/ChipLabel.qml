import QtQuick
import Orlatch.Kit

// The one line of a chip of the question area, cut at its end.
Text {
    required property var chip
    text: chip.text
    textFormat: Text.PlainText
    font: Theme.system(12.5, chip.checked ? Theme.Medium : Theme.Regular)
    color: chip.checked ? Theme.background : Theme.textSecondary
    maximumLineCount: 1
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
