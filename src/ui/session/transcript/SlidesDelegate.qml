import QtQuick
import QtQuick.Templates as T
import Orlatch.Kit

// The slides shown during the paragraph below, as a strip of thumbnails 64 px
// high; a click opens the slide in the page's viewer.
Item {
    id: row
    required property int paragraph
    required property var slides
    readonly property var list: ListView.view

    width: list.width
    height: 64 + 8
    Flickable {
        x: row.list.columnX + 70
        y: 8
        width: row.list.columnWidth - 70
        height: 64
        contentWidth: strip.width
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: strip
            spacing: 8
            Repeater {
                model: row.slides
                T.AbstractButton {
                    id: thumb
                    required property var modelData
                    objectName: "transcript.slide." + row.paragraph + "." + modelData.file
                    width: image.status === Image.Ready && image.implicitHeight > 0
                           ? Math.round(62 * image.implicitWidth / image.implicitHeight) + 2 : 114
                    height: 64
                    focusPolicy: Qt.TabFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("%1 的幻灯片").arg(modelData.clock)
                    onClicked: row.list.tab.openSlide(modelData.file)
                    PressKeys.enabled: true
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 4
                        color: Theme.track
                        border.width: thumb.visualFocus ? 2 : 1
                        border.color: thumb.visualFocus ? Theme.alpha(Theme.brand, 0.6) : Theme.line
                        Image {
                            id: image
                            anchors.fill: parent
                            anchors.margins: 1
                            source: row.list.tab.slideSource(thumb.modelData.file)
                            sourceSize.height: 128
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            cache: false
                        }
                    }
                }
            }
        }
    }
}
