import QtQuick
import Orlatch.Kit

// A row's symbol on its small tile.
Rectangle {
    property string symbol
    implicitWidth: 32
    implicitHeight: 32
    radius: 9
    color: Theme.sidebar
    SymbolIcon {
        anchors.centerIn: parent
        width: 15
        height: 15
        name: parent.symbol
        color: Theme.textSecondary
    }
}
