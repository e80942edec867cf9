import QtQuick

// Makes its component the first time it is wanted and keeps it from then on: a popup, sheet
// or dialog that a start does not show is not made with the window.
Loader {
    property bool wanted: false
    active: wanted || item !== null
}
