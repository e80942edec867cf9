import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The slides tab: a line about the slides (or the job's progress), the button that
// finds them in the video, and the grid of slides, each opening large on a click
// and offering its actions on a right click or the menu key.
ColumnLayout {
    id: tab
    required property var slides
    spacing: Theme.space.m

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.space.s
        Spinner { visible: !tab.slides.idle }
        Text {
            objectName: "session.slides.status"
            Layout.fillWidth: true
            visible: !tab.slides.idle || tab.slides.descriptionShown
            text: tab.slides.idle ? qsTr("画面换了并停稳的地方各截一张，文字在这台电脑上识别。总结、问答和 AI 校对都会参考这些文字。点图看大图，重复的可以删掉。")
                                  : tab.slides.progressText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textSecondary
        }
        Item { Layout.fillWidth: true; visible: tab.slides.idle && !tab.slides.descriptionShown }
        KestButton {
            objectName: "session.slides.extractAgain"
            visible: tab.slides.canExtractAgain
            kind: "text"
            size: "small"
            text: qsTr("重新从视频提取")
            QuickTip.text: qsTr("删掉现在这些，从视频里重新找一遍（删过的也会回来）")
            onClicked: tab.slides.extract()
        }
    }

    ColumnLayout {
        visible: tab.slides.emptyShown
        Layout.fillWidth: true
        Layout.topMargin: Theme.space.l
        spacing: Theme.space.m
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.lineSoft }
        Text {
            objectName: "session.slides.empty"
            Layout.fillWidth: true
            text: tab.slides.hasVideo ? qsTr("这条录音还没有幻灯片截图。可以从录屏视频里找出每一页幻灯片，并识别上面的字（在这台电脑上完成，两小时的视频大约一分钟）。")
                                      : qsTr("这条录音没有录屏，没有幻灯片。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.body
            color: Theme.textSecondary
        }
        KestButton {
            objectName: "session.slides.extract"
            visible: tab.slides.hasVideo
            kind: "primary"
            size: "small"
            text: qsTr("从视频里提取幻灯片")
            onClicked: tab.slides.extract()
        }
    }

    GridLayout {
        id: grid
        objectName: "session.slides.grid"
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((width + columnSpacing) / (260 + columnSpacing)))
        columnSpacing: 12
        rowSpacing: 12
        // Each cell's width comes from the grid's, not from the layout's last pass over the
        // cells (whose heights follow their widths): the first pass of a fresh tab lays
        // every slide out at its full size.
        readonly property real cellWidth: Math.max(0, (width - (columns - 1) * columnSpacing) / columns)
        // The tab is built a cell at a time, and a cell may come before the one ahead of it: the
        // grid shows once every cell is there, so that no frame draws a slide in another's place
        // (nor an empty grid before the slides have come).
        property int built: 0
        visible: cells.count > 0 && built === cells.count
        Repeater {
            id: cells
            onItemAdded: grid.built++
            onItemRemoved: grid.built--
            model: tab.slides.slides
            delegate: AbstractButton {
                id: cell
                required property string file
                required property real time
                required property string clock
                required property var model
                required property string tip
                required property url image
                objectName: "session.slide." + file
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: grid.cellWidth
                Layout.preferredHeight: implicitHeight
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                implicitHeight: picture.height + 4 + stamp.implicitHeight
                QuickTip.text: tip
                Accessible.name: clock + (model.text.length > 0 ? " " + model.text : "")
                Accessible.description: qsTr("点开看大图")
                PressKeys.enabled: true
                Keys.onMenuPressed: cellMenu.popup(cell, 0, picture.height)
                onClicked: tab.slides.open(file)
                TapHandler { acceptedButtons: Qt.RightButton; onTapped: (point) => cellMenu.popup() }
                contentItem: Column {
                    spacing: 4
                    Rectangle {
                        id: picture
                        width: grid.cellWidth
                        height: width * 9 / 16
                        radius: 6
                        color: Theme.fill
                        border.width: cell.visualFocus ? 2 : 1
                        border.color: cell.visualFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.alpha(Theme.line, 0.8)
                        clip: true
                        Image {
                            anchors.fill: parent
                            anchors.margins: 1
                            source: cell.image
                            asynchronous: true
                            fillMode: Image.PreserveAspectFit
                        }
                    }
                    Text {
                        id: stamp
                        text: cell.clock
                        textFormat: Text.PlainText
                        font: Theme.timestamp
                        color: Theme.textSecondary
                    }
                }
                PlainMenu {
                    id: cellMenu
                    objectName: "session.slideMenu." + cell.file
                    PlainMenuItem {
                        objectName: cellMenu.objectName + ".play"
                        text: qsTr("从这里播放")
                        visible: tab.slides.playable
                        height: visible ? implicitHeight : 0
                        onTriggered: tab.slides.playFrom(cell.file)
                    }
                    PlainMenuItem {
                        objectName: cellMenu.objectName + ".copy"
                        text: qsTr("复制文字")
                        visible: cell.model.text.length > 0
                        height: visible ? implicitHeight : 0
                        onTriggered: tab.slides.copyText(cell.file)
                    }
                    MenuSeparator {}
                    PlainMenuItem {
                        objectName: cellMenu.objectName + ".delete"
                        text: qsTr("删除这张")
                        enabled: tab.slides.idle
                        onTriggered: tab.slides.remove(cell.file)
                    }
                }
            }
        }
    }
}
