import QtQuick

// Makes its component the first time it is wanted and keeps it from then on: a popup, sheet
// or dialog that a start does not show is not made with the window. Given as a `file`
// (Qt.resolvedUrl) with its `properties`, the file itself is read only then: an inline
// Component's types are loaded with the document that holds it.
Loader {
    property bool wanted: false
    property url file
    property var properties: ({})
    active: wanted || item !== null
    onActiveChanged: if (active && !item && file.toString() !== "") setSource(file, properties)
}
