import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orlatch.Kit

// The recording's slides one at a time, over the whole page: the large picture with
// its arrows (← and →), what was said while it showed, playing from there, the
// filmstrip, and copying, the transcript, the file manager, deleting, closing (Esc).
FocusScope {
    id: gallery
    required property var model

    visible: model.shown
    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()  // made when first shown
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("幻灯片")
    Keys.onLeftPressed: gallery.model.step(-1)
    Keys.onRightPressed: gallery.model.step(1)
    Keys.onEscapePressed: gallery.model.close()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.07, 0.067, 0.063, 0.97)
        TapHandler {}
    }

    component GalleryIcon: AbstractButton {
        id: icon
        property string symbol
        property string help
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        implicitWidth: 30
        implicitHeight: 28
        QuickTip.text: help
        Accessible.name: help
        PressKeys.enabled: true
        background: Rectangle {
            radius: 7
            color: icon.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
            border.width: icon.visualFocus ? 2 : 0
            border.color: Theme.brandDeep
        }
        contentItem: Item {
            SymbolIcon { anchors.centerIn: parent; width: 14; height: 14; name: icon.symbol; color: Qt.rgba(1, 1, 1, 0.85) }
        }
    }
    component GalleryArrow: AbstractButton {
        id: arrow
        property string symbol
        property string help
        focusPolicy: Qt.TabFocus
        implicitWidth: 38
        implicitHeight: 38
        Accessible.name: help
        PressKeys.enabled: true
        background: Rectangle {
            radius: 19
            color: Qt.rgba(1, 1, 1, 0.10)
            border.width: arrow.visualFocus ? 2 : 0
            border.color: Theme.brandDeep
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: arrow.symbol
                color: Qt.rgba(1, 1, 1, arrow.enabled ? 0.85 : 0.25)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 12
            Text {
                text: qsTr("幻灯片")
                textFormat: Text.PlainText
                font: Theme.system(15, Font.DemiBold)
                color: "white"
            }
            Text {
                objectName: "session.gallery.position"
                text: gallery.model.positionText
                textFormat: Text.PlainText
                font: Theme.system(13)
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            Item { Layout.fillWidth: true }
            GalleryIcon {
                objectName: "session.gallery.copy"
                symbol: gallery.model.copied ? "checkmark" : "doc.on.doc"
                help: qsTr("复制这张图")
                onClicked: gallery.model.copyImage()
            }
            GalleryIcon {
                objectName: "session.gallery.transcript"
                symbol: "text.alignleft"
                help: qsTr("在文字稿中查看")
                onClicked: gallery.model.showInTranscript()
            }
            GalleryIcon {
                objectName: "session.gallery.reveal"
                symbol: "folder"
                help: qsTr("在文件管理器中显示")
                onClicked: gallery.model.reveal()
            }
            GalleryIcon {
                objectName: "session.gallery.delete"
                symbol: "trash"
                help: qsTr("删除这张：重复的、或截到了不想留的内容；以后的总结和问答不再参考它")
                onClicked: gallery.model.remove()
            }
            GalleryIcon {
                objectName: "session.gallery.close"
                symbol: "xmark"
                help: qsTr("关闭（Esc）")
                onClicked: gallery.model.close()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            spacing: 18
            GalleryArrow {
                objectName: "session.gallery.previous"
                symbol: "chevron.left"
                help: qsTr("上一张")
                enabled: gallery.model.index > 0
                onClicked: gallery.model.step(-1)
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Rectangle {
                    anchors.centerIn: parent
                    width: big.status === Image.Ready ? big.paintedWidth : parent.width
                    height: big.status === Image.Ready ? big.paintedHeight : parent.width * 9 / 16
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.08)
                }
                Image {
                    id: big
                    objectName: "session.gallery.image"
                    anchors.fill: parent
                    source: gallery.model.image
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                }
            }
            GalleryArrow {
                objectName: "session.gallery.next"
                symbol: "chevron.right"
                help: qsTr("下一张")
                enabled: gallery.model.index < gallery.model.count - 1
                onClicked: gallery.model.step(1)
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            spacing: 6
            Text {
                objectName: "session.gallery.caption"
                Layout.maximumWidth: gallery.width - 260
                text: gallery.model.caption
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.system(13)
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            AbstractButton {
                id: playButton
                objectName: "session.gallery.play"
                visible: gallery.model.canPlay
                focusPolicy: Qt.TabFocus
                implicitWidth: playRow.implicitWidth + 8
                implicitHeight: 24
                Accessible.name: qsTr("从这里播放")
                PressKeys.enabled: true
                onClicked: gallery.model.play()
                background: Rectangle {
                    radius: 6
                    color: "transparent"
                    border.width: playButton.visualFocus ? 2 : 0
                    border.color: Theme.brandDeep
                }
                contentItem: Row {
                    id: playRow
                    spacing: 4
                    leftPadding: 4
                    SymbolIcon { anchors.verticalCenter: parent.verticalCenter; width: 11; height: 11; name: "play.fill"; color: Theme.brandDeep }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("从这里播放")
                        textFormat: Text.PlainText
                        font: Theme.system(13)
                        color: Theme.brandDeep
                    }
                }
            }
        }

        ListView {
            id: strip
            objectName: "session.gallery.strip"
            Layout.fillWidth: true
            Layout.preferredHeight: 78
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            orientation: ListView.Horizontal
            spacing: 6
            leftMargin: 22
            rightMargin: 22
            clip: true
            model: gallery.model.strip
            currentIndex: gallery.model.index
            highlightRangeMode: ListView.ApplyRange
            preferredHighlightBegin: width / 2 - 48
            preferredHighlightEnd: width / 2 + 48
            highlightMoveDuration: 200
            delegate: AbstractButton {
                id: thumb
                required property int index
                required property string clock
                required property url image
                readonly property bool current: index === gallery.model.index
                focusPolicy: Qt.NoFocus
                implicitWidth: 96
                implicitHeight: 78
                Accessible.name: clock
                onClicked: gallery.model.choose(index)
                contentItem: Column {
                    spacing: 3
                    Rectangle {
                        width: 96
                        height: 54
                        radius: 4
                        color: Qt.rgba(1, 1, 1, 0.08)
                        clip: true
                        opacity: thumb.current ? 1 : 0.55
                        Image {
                            anchors.fill: parent
                            source: thumb.image
                            asynchronous: true
                            fillMode: Image.PreserveAspectCrop
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 4
                            color: "transparent"
                            border.width: 2
                            border.color: thumb.current ? Theme.brandDeep : "transparent"
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: thumb.clock
                        textFormat: Text.PlainText
                        font: Theme.system(10)
                        color: Qt.rgba(1, 1, 1, thumb.current ? 0.9 : 0.45)
                    }
                }
            }
        }
    }
}
