import QtQuick
import Orlatch.Kit

// The kit's button as the page uses it, named by its text.
KestButton {
    Accessible.name: text
}
