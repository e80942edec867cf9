import QtQuick
import Orlatch.Kit

// Makes its part a little each frame, so that a long part never holds the window up. What it
// shows changes only once the part under way is whole: a Loader told to drop a part while Qt
// is still completing it keeps the half-made objects alive until a later deletion, each still
// pointing at the maker that the Loader then frees, and anything the part makes in the meantime
// (a Repeater's row when its text or visibility changes, a list's delegate) writes into that
// freed memory (the heap corruption of the recording page under load). So the part under way
// is finished at once, then let go. Give it `part` and `shown`, or a file with its first
// properties through `open(url, properties, stepwise)`; never `sourceComponent`, `source`,
// `active` or `setSource` (the kit's source rules hold the views to that). What it lets go leaves
// the window at once and is taken down a little each turn once the next part is made (`Teardown`),
// not in the one turn of Qt's deferred deletion.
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
        finish()
        const gone = item
        sourceComponent = next
        if (gone)
            Teardown.takeDown(gone, loader)
    }

    // A new making of `url` with `properties`, a little each frame if `stepwise`, else at once;
    // what was under way is finished and let go first (the same file again is made afresh).
    function open(url, properties, stepwise) {
        finish()
        const gone = item
        source = ""
        if (gone)
            Teardown.takeDown(gone, loader)
        asynchronous = stepwise
        setSource(url, properties)
    }

    // What is under way is made whole now: a Loader turned synchronous completes it there and then.
    function finish() {
        if (status !== Loader.Loading)
            return
        const stepwise = asynchronous
        asynchronous = false
        asynchronous = stepwise
    }
}
