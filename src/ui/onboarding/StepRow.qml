import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// A numbered row of the welcome step.
Column {
    id: stepRow
    property int n: 1
    property string title
    property string text
    spacing: 0

    Rectangle { width: stepRow.width; height: 1; color: Theme.lineSoft }
    RowLayout {
        width: stepRow.width
        spacing: 14
        Text {
            Layout.preferredWidth: 18
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            text: stepRow.n
            textFormat: Text.PlainText
            font: Theme.serif(22)
            color: Theme.textFaint
        }
        Column {
            Layout.fillWidth: true
            Layout.topMargin: 12 + 6
            Layout.bottomMargin: 12
            spacing: 3
            Text {
                width: parent.width
                text: stepRow.title
                textFormat: Text.PlainText
                font: Theme.system(14, Theme.Semibold)
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: stepRow.text
                textFormat: Text.PlainText
                font: Theme.system(13)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }
}
