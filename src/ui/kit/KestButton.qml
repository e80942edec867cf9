import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orlatch.Kit

// The button of the whole app: kind "primary", "secondary", "text" or
// "danger"; size "small", "regular" or "large"; `fill` takes the width offered.
T.Button {
    id: control
    property string kind: "secondary"
    property string size: "regular"
    property bool fill: false

    readonly property var metrics: ({
        small: { font: 12, height: 24, radius: 6, pad: 12 },
        regular: { font: 13, height: 28, radius: 6, pad: 12 },
        large: { font: 14, height: 36, radius: 8, pad: 16 }
    })[size] || ({ font: 13, height: 28, radius: 6, pad: 12 })
    readonly property bool filled: kind === "primary" || kind === "secondary"

    leftPadding: filled ? metrics.pad : 6
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: metrics.height
    Layout.fillWidth: fill
    Layout.preferredHeight: metrics.height
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    Accessible.description: QuickTip.text
    // Space, Return and Enter press it, once each, whatever an instance adds.
    PressKeys.enabled: true

    opacity: !enabled ? 0.4 : (down ? 0.75 : 1)

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: Theme.system(control.metrics.font, control.kind === "primary" ? Theme.Semibold : Theme.Medium)
        color: control.kind === "primary" ? Theme.onInk
             : control.kind === "text" ? Theme.brandText
             : control.kind === "danger" ? Theme.danger
             : Theme.label
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: control.metrics.height
        radius: control.metrics.radius
        color: control.kind === "primary" ? Theme.ink : control.kind === "secondary" ? Theme.fill : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.brand, 0.6)
    }
}
