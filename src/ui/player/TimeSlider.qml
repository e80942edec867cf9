import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Orlatch.Kit
import Orlatch.Player

// The player window's time: now, a slider over the whole recording (at least 1 s long), the length.
RowLayout {
    id: row
    required property PlayerWindowViewModel view
    spacing: 10

    Text {
        objectName: "timeSlider.now"
        text: row.view.timeText
        textFormat: Text.PlainText
        font: Theme.monoDigits(12, Theme.Medium)
        color: Theme.alpha(Theme.onVideo, 0.85)
    }
    T.Slider {
        id: slider
        objectName: "timeSlider.slider"
        Layout.fillWidth: true
        implicitWidth: 120
        implicitHeight: 18
        from: 0
        to: row.view.sliderEnd
        focusPolicy: Qt.TabFocus
        stepSize: 0
        Accessible.name: qsTr("播放进度")
        onMoved: row.view.player.seek(value)
        Binding on value {
            value: row.view.player.clock.time
            when: !slider.pressed
            restoreMode: Binding.RestoreNone
        }
        Keys.onLeftPressed: row.view.key(Qt.Key_Left)
        Keys.onRightPressed: row.view.key(Qt.Key_Right)

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Theme.alpha(Theme.onVideo, 0.25)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.brand
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 12
            height: 12
            radius: 6
            color: Theme.onVideo
            border.width: slider.visualFocus ? 2 : 0
            border.color: Theme.brand
        }
    }
    Text {
        objectName: "timeSlider.duration"
        text: row.view.durationText
        textFormat: Text.PlainText
        font: Theme.monoDigits(12, Theme.Medium)
        color: Theme.alpha(Theme.onVideo, 0.85)
    }
}
