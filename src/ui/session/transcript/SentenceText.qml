import QtQuick
import Orlatch.Kit
import Orlatch.Session.Transcript

// One paragraph as read-only, selectable plain text whose sentences play: the
// pointer over a sentence tints it, a single click that selects nothing plays
// from the sentence's start, and Return plays from the sentence at the caret.
// Matches, vocabulary terms and the playing sentence are formats of the text.
TextEdit {
    id: edit
    property var spans
    property var terms: []
    // Below 0 while this paragraph is not playing.
    property real playingAt: -1
    property bool playable: false
    // Marks the sentence view the page's "replace everywhere" takes its selection from.
    readonly property bool sentenceText: true
    signal seek(real time)

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    persistentSelection: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: Theme.system(15)
    color: Theme.label
    selectionColor: Theme.selection
    selectedTextColor: Theme.label
    activeFocusOnTab: true
    cursorVisible: activeFocus
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    // A screen reader hears which paragraph is playing.
    Accessible.selected: edit.playingAt >= 0
    Accessible.description: edit.playable ? qsTr("回车从光标所在的那一句播放") : ""

    SentenceTextView {
        id: view
        target: edit
        spans: edit.spans
        terms: edit.terms
        playingAt: edit.playingAt
        dark: Theme.dark
    }

    HoverHandler {
        id: hover
        enabled: edit.playable
        cursorShape: view.hovered >= 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        onPointChanged: view.hover(point.position.x, point.position.y)
        onHoveredChanged: if (!hovered) view.leave()
    }
    TapHandler {
        enabled: edit.playable
        acceptedButtons: Qt.LeftButton
        onTapped: (eventPoint) => {
            if (tapCount !== 1 || edit.selectedText.length > 0)
                return
            const sentence = view.sentenceAt(eventPoint.position.x, eventPoint.position.y)
            if (sentence >= 0)
                edit.seek(view.startOf(sentence))
        }
    }
    Keys.onReturnPressed: (event) => edit.seekAtCaret(event)
    Keys.onEnterPressed: (event) => edit.seekAtCaret(event)

    function seekAtCaret(event) {
        const sentence = edit.playable ? view.sentenceAtPosition(edit.cursorPosition) : -1
        if (sentence < 0) {
            event.accepted = false
            return
        }
        edit.seek(view.startOf(sentence))
    }
    function sentenceView() { return view }
}
