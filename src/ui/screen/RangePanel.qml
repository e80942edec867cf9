import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Orlatch.Kit
import Orlatch.Screen

// "录制范围": the whole window, the whole screen, or a region drawn on the still frame.
Window {
    id: root
    required property var vm
    objectName: "rangePanel"
    title: qsTr("录制范围")
    flags: Qt.Tool | Qt.WindowStaysOnTopHint
    width: vm.viewWidth
    height: content.implicitHeight + 2 * Theme.space.l
    color: Theme.background
    onClosing: vm.skip()

    // Return starts (when it can; a chip or button that has the keys takes its own
    // Return), Escape records no screen.
    PageKey { sequences: ["Return", "Enter"]; onActivated: root.vm.startRecording() }
    Shortcut { sequence: "Escape"; onActivated: root.vm.skip() }

    ColumnLayout {
        id: content
        x: Theme.space.l
        y: Theme.space.l
        width: root.width - 2 * Theme.space.l
        spacing: Theme.space.m

        SegmentedChips {
            objectName: "rangeControl"
            Accessible.name: qsTr("录制范围")
            enabled: !root.vm.picking
            items: root.vm.rangeLabels
            selection: root.vm.range >= 0 ? root.vm.rangeLabels[root.vm.range] : undefined
            onSelect: (item) => root.vm.chooseRangeAt(root.vm.rangeLabels.indexOf(item))
        }

        Text {
            objectName: "rangeHint"
            Layout.fillWidth: true
            text: root.vm.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.body
            color: Theme.textSecondary
        }

        Text {
            objectName: "rangeCastNote"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.vm.castNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textSecondary
        }

        Item {
            id: canvas
            objectName: "rangeCanvas"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: root.vm.previewSize.width
            implicitHeight: root.vm.previewSize.height
            clip: true

            StillFrame {
                anchors.fill: parent
                model: root.vm
                visible: root.vm.hasImage
            }
            Rectangle {
                anchors.fill: parent
                visible: !root.vm.hasImage
                color: Qt.rgba(Theme.secondaryLabel.r, Theme.secondaryLabel.g, Theme.secondaryLabel.b, 0.15)
                Text {
                    anchors.centerIn: parent
                    text: qsTr("没拿到画面预览，可以直接开始录制")
                    textFormat: Text.PlainText
                    font: Theme.body
                    color: Theme.textSecondary
                }
            }
            // Outside the box is darkened; without a box, all of it.
            Rectangle {
                anchors.fill: parent
                visible: root.vm.drawing && !root.vm.hasBox
                color: Qt.rgba(0, 0, 0, 0.35)
            }
            // The canvas less the box, darkened: four bands around it.
            Item {
                anchors.fill: parent
                visible: root.vm.drawing && root.vm.hasBox
                readonly property rect b: root.vm.box
                Rectangle { x: 0; y: 0; width: canvas.width; height: parent.b.y; color: Qt.rgba(0, 0, 0, 0.5) }
                Rectangle {
                    x: 0; y: parent.b.y + parent.b.height
                    width: canvas.width; height: canvas.height - y
                    color: Qt.rgba(0, 0, 0, 0.5)
                }
                Rectangle { x: 0; y: parent.b.y; width: parent.b.x; height: parent.b.height; color: Qt.rgba(0, 0, 0, 0.5) }
                Rectangle {
                    x: parent.b.x + parent.b.width; y: parent.b.y
                    width: canvas.width - x; height: parent.b.height
                    color: Qt.rgba(0, 0, 0, 0.5)
                }
            }
            Rectangle {
                objectName: "rangeBox"
                visible: root.vm.drawing && root.vm.hasBox
                x: root.vm.box.x
                y: root.vm.box.y
                width: root.vm.box.width
                height: root.vm.box.height
                color: "transparent"
                border.width: 2
                border.color: Theme.brand
            }
            Repeater {
                model: root.vm.drawing && root.vm.hasBox ? 4 : 0
                Rectangle {
                    x: (index % 2 === 0 ? root.vm.box.x : root.vm.box.x + root.vm.box.width) - 5
                    y: (index < 2 ? root.vm.box.y : root.vm.box.y + root.vm.box.height) - 5
                    width: 10
                    height: 10
                    radius: 5
                    color: "white"
                    border.width: 2
                    border.color: Theme.brand
                }
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: Theme.radius.small
                border.width: 1
                border.color: Qt.rgba(Theme.secondaryLabel.r, Theme.secondaryLabel.g, Theme.secondaryLabel.b, 0.25)
            }
            MouseArea {
                id: drawArea
                objectName: "rangeDraw"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: root.vm.range === root.vm.rangeLabels.length - 1 ? Qt.CrossCursor : Qt.ArrowCursor
                property point start
                onPressed: (mouse) => { start = Qt.point(mouse.x, mouse.y); root.vm.dragChanged(start, start) }
                onPositionChanged: (mouse) => { if (pressed) root.vm.dragChanged(start, Qt.point(mouse.x, mouse.y)) }
                onReleased: root.vm.dragEnded()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space.s
            Text {
                objectName: "rangeReadout"
                text: root.vm.readout
                textFormat: Text.PlainText
                font: Theme.timestamp
                color: Theme.textSecondary
            }
            Item { Layout.fillWidth: true }
            KestButton {
                objectName: "rangeSkip"
                kind: "secondary"
                text: qsTr("不录画面")
                onClicked: root.vm.skip()
            }
            KestButton {
                objectName: "rangeStart"
                kind: "primary"
                text: qsTr("开始录制")
                enabled: root.vm.canStart
                onClicked: root.vm.startRecording()
            }
        }
    }
}
