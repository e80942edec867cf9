import QtQuick
import QtQuick.Controls
import Orlatch.Kit

// A menu item whose text is drawn as written: a name with markup in it
// ("<b>x</b><img src=…>") shows its characters and loads nothing. A long one is
// cut at the end, so that the menu stays a menu's width and its start shows.
MenuItem {
    id: control
    readonly property real widest: 420
    implicitWidth: Math.min(widest, Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                             implicitContentWidth + leftPadding + rightPadding))
    Accessible.name: text
    contentItem: Text {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        objectName: "menuItem.text"
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        text: Names.alone(control.text)
        textFormat: Text.PlainText
        font: control.font
        color: control.highlighted || control.down ? control.palette.highlightedText : control.palette.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
