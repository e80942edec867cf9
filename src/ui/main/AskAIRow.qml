import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// Hands the search term to the page that asks all recordings.
Rectangle {
    id: row
    property string question
    signal clicked()

    implicitHeight: 30
    radius: 8
    color: Theme.alpha(Theme.brandSoft, area.containsMouse ? 1 : 0.7)

    Text {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: Text.AlignVCenter
        text: qsTr("问 AI：「%1」").arg(Names.inLine(row.question))
        textFormat: Text.PlainText
        font: Theme.system(13)
        color: Theme.brandText
        elide: Text.ElideRight
    }
    Pressable {
        id: area
        anchors.fill: parent
        name: qsTr("问 AI：「%1」").arg(Names.inLine(row.question))
        ringRadius: row.radius
        onActivated: row.clicked()
    }
}
