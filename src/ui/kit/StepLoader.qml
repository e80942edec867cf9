import QtQuick

// Makes its part a little each frame, so that a long part never holds the window up. What it
// shows changes only once the part under way is whole: a Loader told to drop a part while Qt
// is still completing it keeps the half-made objects alive until a later deletion, each still
// pointing at the maker that the Loader then frees, and anything the part makes in the meantime
// (a Repeater's row when its text or visibility changes, a list's delegate) writes into that
// freed memory (the heap corruption of the recording page under load). So the part under way
// is finished at once, then let go. Give it `part` and `shown`, never `sourceComponent`,
// `source` or `active` (the kit's source rules hold the views to that).
Loader {
    id: loader
    property Component part: null
    property bool shown: true
    asynchronous: true

    onPartChanged: follow()
    onShownChanged: follow()
    Component.onCompleted: follow()

    function follow() {
        const next = shown ? part : null
        if (sourceComponent === next)
            return
        if (status === Loader.Loading) {
            // A Loader turned synchronous completes what it is making there and then.
            asynchronous = false
            asynchronous = true
        }
        sourceComponent = next
    }
}
