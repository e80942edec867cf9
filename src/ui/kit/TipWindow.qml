import QtQuick
import QtQuick.Window
import Orlatch.Kit

// The one window the app's tips are drawn in, exactly as large as the card.
// The tip center gives it its flags, place and text.
Window {
    objectName: "tipWindow"
    property alias text: bubble.text
    width: bubble.implicitWidth
    height: bubble.implicitHeight
    color: "transparent"
    TipBubble { id: bubble }
}
