import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Orlatch.Kit

// The rows of the transcript, built as they scroll into view: one small delegate
// per kind of row. It scrolls to a paragraph when asked (centred, with a second
// pass for rows built late), follows the playback with the paragraph 30 % from
// the top, and tells the tab when the user scrolls by hand.
ListView {
    id: list
    required property var tab
    // The text column inside the list's width.
    property real columnX: 0
    property real columnWidth: width
    property int glideFor: 250  // ms of the next glide; none while the desktop asks for no animations

    objectName: "transcript.list"
    model: tab.rows
    clip: true
    reuseItems: true
    cacheBuffer: 800
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: false
    Accessible.role: Accessible.List
    Accessible.name: qsTr("转写稿")
    ScrollBar.vertical: ScrollBar {
        id: bar
        policy: ScrollBar.AsNeeded
        onPressedChanged: if (pressed) list.tab.userScrolled()
    }
    onMovementStarted: { anchor = null; anchorItem = null; tab.userScrolled() }
    // A paragraph asked for before the list was made is centred now.
    Component.onCompleted: {
        const start = tab.listShown()
        if (start !== undefined)
            list.requestCentre(start)
    }
    Component.onDestruction: if (list.tab) list.tab.listGone()
    // Rows of one paragraph stand 8 px apart, paragraphs 16.
    section.property: "start"
    section.delegate: Item { width: 1; height: 8 }

    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice { roleValue: "paragraph"; ParagraphDelegate {} }
        DelegateChoice { roleValue: "pause"; PauseDelegate {} }
        DelegateChoice { roleValue: "slides"; SlidesDelegate {} }
        DelegateChoice { roleValue: "speaker"; SpeakerDelegate {} }
        DelegateChoice { roleValue: "translation"; TranslationDelegate {} }
        DelegateChoice { roleValue: "mark"; MarkDelegate {} }
        DelegateChoice { roleValue: "gap"; GapDelegate {} }
    }

    NumberAnimation {
        id: glide
        target: list
        property: "contentY"
        duration: Theme.reduceMotion ? 0 : list.glideFor
        easing.type: Easing.InOutQuad
    }

    Connections {
        target: list.tab
        function onScrollRequested(start) { list.requestCentre(start) }
        function onFollowRequested(start) { list.follow(start) }
        function onRowsWillChange() { if (!list.anchor) list.anchor = list.topAnchor() }
        function onRowsDidChange() {
            if (!list.anchor)
                return
            list.forceLayout()
            list.keepAnchor()
            anchorHold.restart()
        }
    }

    // While rows change (a job rewriting paragraphs, the head growing or shrinking) and when they
    // are replaced (the marks alone or the whole text, raw or proofread), the row in the middle of
    // the view, where the reader is, stays where it stands on screen: for a moment after each
    // change, each move of that row's item (the list laying out rows above it that grew or shrank)
    // and each change of the content's extent put it back. Only ever from outside the list's own
    // layout: the list first takes the change in (its items stood where the rows were before, an
    // index naming another row now), and a move seen while it lays its rows out is put right once
    // it is done. A place set inside its layout was left without rows, which the list then no
    // longer built: an empty transcript.
    property var anchor: null
    property Item anchorItem: null
    Timer { id: anchorHold; interval: 250; onTriggered: { list.anchor = null; list.anchorItem = null } }
    onContentHeightChanged: Qt.callLater(list.keepAnchor)
    onOriginYChanged: Qt.callLater(list.keepAnchor)
    Connections {
        target: list.anchorItem
        function onYChanged() { Qt.callLater(list.keepAnchor) }
    }
    function topAnchor() {
        // At the top the head and the first rows stay in view as they grow.
        list.forceLayout()
        if (list.moving || glide.running || list.count === 0 || list.atYBeginning)
            return null
        const row = list.indexAt(list.width / 2, list.contentY + list.height / 2)
        const item = row >= 0 ? list.itemAtIndex(row) : null
        list.anchorItem = item
        return item ? { key: list.tab.rowKey(row), offset: item.y - list.contentY } : null
    }
    function keepAnchor() {
        if (!list.anchor || list.moving || glide.running)
            return
        const row = list.tab.listedRowOf(list.anchor.key)
        if (row < 0)
            return  // not listed now: the list stays where it stands
        let item = list.itemAtIndex(row)
        if (!item) {
            // Not built where the list stands (many rows came before it): built there by the
            // list's own layout.
            list.positionViewAtIndex(row, ListView.Beginning)
            item = list.itemAtIndex(row)
        }
        list.anchorItem = item
        if (!item)
            return
        const bottom = Math.max(list.originY, list.originY + list.contentHeight - list.height)
        const y = Math.min(Math.max(item.y - list.anchor.offset, list.originY), bottom)
        if (Math.abs(list.contentY - y) > 0.5)
            list.contentY = y
    }

    // Each request scrolls to the row it was made for, 0.15 s later with an animation
    // and again at 0.6 s without one (rows built in between may have moved it); a newer
    // request supersedes the passes of the older ones.
    property int request: 0
    Component {
        id: delayedScroll
        Timer {
            property real start
            property bool animated
            property int made
            running: true
            onTriggered: {
                if (made === list.request)
                    list.centre(start, animated)
                destroy()
            }
        }
    }
    function requestCentre(start) {
        list.request += 1
        delayedScroll.createObject(list, { start: start, animated: true, interval: 150, made: list.request })
        delayedScroll.createObject(list, { start: start, animated: false, interval: 600, made: list.request })
    }

    // The contentY that puts the row's point at `fraction` of its height at `fraction` of the view.
    function targetY(row, fraction) {
        const from = list.contentY
        list.positionViewAtIndex(row, ListView.Beginning)
        const item = list.itemAtIndex(row)
        let y = list.contentY
        if (item)
            y = item.y + fraction * item.height - fraction * list.height
        const top = list.originY
        const bottom = Math.max(top, list.originY + list.contentHeight - list.height)
        list.contentY = from
        return Math.min(Math.max(y, top), bottom)
    }
    // Far from the rows built, a glide would end where the rows between were only estimated
    // to be, on another paragraph: the list is laid out at the row instead, its point at
    // `fraction` of its height at `fraction` of the view. False when the row is near.
    function jumpFar(row, fraction) {
        if (list.itemAtIndex(row) !== null)
            return false
        if (fraction === 0.5) {
            list.positionViewAtIndex(row, ListView.Center)
            return true
        }
        list.positionViewAtIndex(row, ListView.Beginning)
        const item = list.itemAtIndex(row)
        if (item) {
            const bottom = Math.max(list.originY, list.originY + list.contentHeight - list.height)
            const y = item.y + fraction * item.height - fraction * list.height
            list.contentY = Math.min(Math.max(y, list.originY), bottom)
        }
        return true
    }
    function centre(start, animated) {
        const row = list.tab.rowOf(start)
        if (row < 0)
            return
        glide.stop()
        if (jumpFar(row, 0.5))
            return
        const y = targetY(row, 0.5)
        if (animated) {
            glide.from = list.contentY
            glide.to = y
            list.glideFor = 250
            glide.start()
        } else {
            // The list lays the rows out around this one: exact however the rows above were estimated.
            list.positionViewAtIndex(row, ListView.Center)
        }
    }
    function follow(start) {
        const row = list.tab.rowOf(start)
        if (row < 0)
            return
        list.request += 1  // following takes over from a pending centring
        glide.stop()
        if (jumpFar(row, 0.3))
            return
        glide.from = list.contentY
        glide.to = targetY(row, 0.3)
        list.glideFor = 350
        glide.start()
    }
}
