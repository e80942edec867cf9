import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Orlatch.Kit

// The floating caption panel: the last lines of live speech over a black
// backdrop, the control bar and the resize handle while the pointer is over it.
// Fixed colours (white on black), whatever the desktop's appearance.
Window {
    id: panel
    required property QtObject view
    property bool translucent: true

    color: translucent ? "transparent" : "black"
    visible: false

    Item {
        id: stack
        objectName: "caption.stack"
        anchors.fill: parent

        HoverHandler {
            onHoveredChanged: hovered ? panel.view.pointerEntered() : panel.view.pointerLeft()
        }
        // Dragging anywhere on the captions moves the panel.
        DragHandler {
            target: null
            onActiveChanged: if (active) panel.startSystemMove()
        }

        Rectangle {
            objectName: "caption.backdrop"
            anchors.fill: parent
            radius: panel.translucent ? 14 : 0
            color: Qt.rgba(0, 0, 0, panel.translucent ? panel.view.backdropOpacity : 1)
        }

        // New lines enter at the bottom; the oldest fade out under the top edge.
        Item {
            id: fadeArea
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            clip: true
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: fadeArea.width
                    height: fadeArea.height
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.22; color: "black" }
                        GradientStop { position: 1; color: "black" }
                    }
                }
            }

        Column {
            id: content
            objectName: "caption.content"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: panel.view.fontSize * 0.4

            Repeater {
                model: panel.view.lines
                delegate: Column {
                    required property var modelData
                    objectName: "caption.line." + modelData.id
                    width: content.width
                    spacing: 2
                    Text {
                        objectName: "caption.original"
                        visible: modelData.showsOriginal
                        width: parent.width
                        text: modelData.original
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize * 1.25 + 2
                        font: Theme.system(modelData.originalSize, Theme.Medium)
                        color: Qt.rgba(1, 1, 1, modelData.originalOpacity)
                        style: Text.Raised
                        styleColor: Qt.rgba(0, 0, 0, 0.5)
                    }
                    Text {
                        objectName: "caption.translation"
                        visible: modelData.showsTranslation
                        width: parent.width
                        text: modelData.translation
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.system(panel.view.fontSize, Theme.Semibold)
                        color: "white"
                        style: Text.Raised
                        styleColor: Qt.rgba(0, 0, 0, 0.5)
                    }
                }
            }

            Text {
                objectName: "caption.placeholder"
                visible: panel.view.lines.length === 0
                width: parent.width
                text: panel.view.placeholder
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.system(Math.max(panel.view.fontSize * 0.6, 13))
                color: Qt.rgba(1, 1, 1, 0.55)
            }

            Row {
                objectName: "caption.status"
                visible: panel.view.statusText.length > 0
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.view.statusText
                    textFormat: Text.PlainText
                    font: Theme.system(12)
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Rectangle {
                    objectName: "caption.download"
                    visible: panel.view.statusHasButton
                    height: 20
                    width: downloadLabel.implicitWidth + 16
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.18)
                    Text {
                        id: downloadLabel
                        anchors.centerIn: parent
                        text: qsTr("下载")
                        textFormat: Text.PlainText
                        font: Theme.system(12)
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    TapHandler { onTapped: panel.view.requestDownload() }
                }
            }
        }
        }
    }

    Rectangle {
        objectName: "caption.controls"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        visible: opacity > 0
        opacity: panel.view.showsControls ? 1 : 0
        Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        width: bar.implicitWidth + 6
        height: bar.implicitHeight + 6
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.55)
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1

        Row {
            id: bar
            anchors.centerIn: parent
            spacing: 2

            Repeater {
                model: panel.view.modeItems
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool current: panel.view.mode === modelData.mode
                    objectName: "caption.mode." + modelData.mode
                    height: 22
                    width: modeLabel.implicitWidth + 16
                    radius: 5
                    color: current ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
                    Text {
                        id: modeLabel
                        anchors.centerIn: parent
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Theme.system(11.5, parent.current ? Theme.Semibold : Theme.Regular)
                        color: Qt.rgba(1, 1, 1, parent.current ? 1 : 0.7)
                    }
                    TapHandler { onTapped: panel.view.setMode(modelData.mode) }
                }
            }

            Rectangle {
                id: targetButton
                objectName: "caption.target"
                visible: panel.view.showsTargetMenu
                height: 22
                width: targetRow.implicitWidth + 14
                color: "transparent"
                QuickTip.text: qsTr("翻译成哪种语言（在这台电脑上翻，不上传）")
                Row {
                    id: targetRow
                    anchors.centerIn: parent
                    spacing: 3
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.view.targetLabel
                        textFormat: Text.PlainText
                        font: Theme.system(11.5, Theme.Medium)
                        color: Qt.rgba(1, 1, 1, 0.85)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "⌄"
                        textFormat: Text.PlainText
                        font: Theme.system(8, Theme.Semibold)
                        color: Qt.rgba(1, 1, 1, 0.85)
                    }
                }
                TapHandler { onTapped: targetMenu.visible = !targetMenu.visible }
            }

            component Separator: Item {
                width: 7
                height: 22
                Rectangle { anchors.centerIn: parent; width: 1; height: 14; color: Qt.rgba(1, 1, 1, 0.15) }
            }
            component Icon: Item {
                id: icon
                property string glyph
                property string tip
                signal clicked
                width: 24
                height: 22
                QuickTip.text: tip
                Text {
                    anchors.centerIn: parent
                    text: icon.glyph
                    textFormat: Text.PlainText
                    font: Theme.system(11.5)
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
                TapHandler { onTapped: icon.clicked() }
            }

            Separator {}
            Icon { objectName: "caption.smaller"; glyph: "A−"; tip: qsTr("字小一点"); onClicked: panel.view.smallerText() }
            Icon { objectName: "caption.larger"; glyph: "A+"; tip: qsTr("字大一点"); onClicked: panel.view.largerText() }
            Separator {}
            Icon { objectName: "caption.lighter"; glyph: "◐"; tip: qsTr("背景淡一点"); onClicked: panel.view.lighterBackdrop() }
            Icon { objectName: "caption.darker"; glyph: "●"; tip: qsTr("背景深一点"); onClicked: panel.view.darkerBackdrop() }
            Separator {}
            Icon { objectName: "caption.close"; glyph: "✕"; tip: qsTr("关掉字幕窗（下次录制不再自动打开）"); onClicked: panel.view.closeByUser() }
        }
    }

    // The target languages, below the control bar.
    Rectangle {
        id: targetMenu
        objectName: "caption.targetMenu"
        visible: false
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.right: parent.right
        anchors.rightMargin: 8
        width: 180
        height: Math.min(menuColumn.implicitHeight + 8, panel.height - 48)
        radius: 6
        clip: true
        color: Qt.rgba(0.12, 0.12, 0.12, 0.96)
        Flickable {
            anchors.fill: parent
            anchors.margins: 4
            contentHeight: menuColumn.implicitHeight
            Column {
                id: menuColumn
                width: parent.width
                Repeater {
                    model: panel.view.targetItems
                    delegate: Text {
                        required property var modelData
                        objectName: "caption.targetItem." + modelData.id
                        width: menuColumn.width
                        height: 22
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 8
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Theme.system(12)
                        color: "white"
                        TapHandler {
                            onTapped: {
                                targetMenu.visible = false
                                panel.view.setTarget(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        objectName: "caption.resize"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 26
        height: 26
        visible: opacity > 0
        opacity: panel.view.showsControls ? 1 : 0
        Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        QuickTip.text: qsTr("拖这里改大小")
        Text {
            anchors.centerIn: parent
            text: "⤡"
            textFormat: Text.PlainText
            font: Theme.system(10, Theme.Semibold)
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        DragHandler {
            target: null
            dragThreshold: 1
            onTranslationChanged: if (active) panel.view.resize(false)
            onActiveChanged: if (!active) panel.view.resize(true)
        }
    }
}
