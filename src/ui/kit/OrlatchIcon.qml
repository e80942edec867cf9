import QtQuick

// The app's own icon, as the desktop shows it (the hicolor theme's orlatch).
Image {
    readonly property url file: "qrc:/qt-project.org/imports/Orlatch/Kit/appicon/orlatch.svg"
    width: 64
    height: 64
    source: file
    sourceSize: Qt.size(width * 2, height * 2)
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.role: Accessible.Graphic
    Accessible.name: "Orlatch"
}
