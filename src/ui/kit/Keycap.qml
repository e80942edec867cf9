import QtQuick
import Orlatch.Kit

// The name of a key, as in a shortcut.
Text {
    textFormat: Text.PlainText
    font: Theme.system(11, Theme.Medium)
    color: Theme.secondaryLabel
}
