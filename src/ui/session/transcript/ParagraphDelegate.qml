import QtQuick
import Orlatch.Kit
import Orlatch.Player

// One paragraph line: its time (which plays from the paragraph's start), the
// hand-edit badge under it, and the text, whose sentences play; the editor in
// place of the text while the paragraph is edited; the action bar floating over
// the line's right end while the pointer is on it (or the keyboard in it).
FocusScope {
    id: row
    required property int index
    required property int paragraph
    required property real start
    required property real end
    required property string clock
    required property string text
    required property var spans
    required property bool edited
    required property bool editing

    // Scrolled out and kept for reuse: its roles no longer change, so it holds no editor
    // (which would keep the keyboard away from the page).
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    readonly property var list: ListView.view
    readonly property var tab: list.tab
    readonly property bool lit: nowPlaying.lit
    readonly property bool barShown: !row.editing && !row.tab.jobRunning
                                     && (row.tab.hoveredParagraph === row.paragraph || row.activeFocus)

    objectName: "transcript.paragraph." + paragraph
    width: list.width
    height: line.height + 8
    z: barShown ? 2 : 0

    Item {
        id: line
        x: row.list.columnX
        y: 8
        width: row.list.columnWidth
        height: Math.max(body.height, stamp.height)

        // The paragraph being played, behind its text.
        Item {
            x: 70
            width: parent.width - 70
            height: parent.height
            NowPlayingMark {
                id: nowPlaying
                objectName: "transcript.nowPlaying"
                player: row.tab.player
                start: row.start
                end: row.end
            }
        }

        FontMetrics { id: stampMetrics; font: Theme.timestamp }
        StampButton {
            id: stamp
            objectName: "transcript.time." + row.paragraph
            visible: row.tab.playable
            width: 58
            y: body.firstBaseline - stampMetrics.ascent
            text: row.clock
            Accessible.name: qsTr("从 %1 播放").arg(row.clock)
            QuickTip.text: qsTr("从这段开头播放；点正文里的某一句，从那一句播放")
            onClicked: row.tab.playParagraph(row.start)
        }
        Text {
            visible: !row.tab.playable
            width: 58
            y: body.firstBaseline - stampMetrics.ascent
            text: row.clock
            textFormat: Text.PlainText
            font: Theme.timestamp
            color: Theme.textFaint
        }
        Text {
            objectName: "transcript.edited." + row.paragraph
            visible: row.edited && !row.editing
            y: stamp.y + stamp.height - height + 15
            text: qsTr("已手改")
            textFormat: Text.PlainText
            font: Theme.system(10)
            color: Theme.textFaint
            QuickTip.text: qsTr("这段手动改过；点编辑可以恢复原文")
        }

        Item {
            id: body
            readonly property real firstBaseline: sentence.visible ? sentence.y + sentence.baselineOffset : 14
            x: 70
            width: parent.width - 70
            height: row.editing ? editorLoader.height : sentence.height

            SentenceText {
                id: sentence
                objectName: "transcript.text." + row.paragraph
                visible: !row.editing
                width: parent.width
                text: row.text
                spans: row.spans
                terms: row.tab.terms
                playable: row.tab.playable
                playingAt: row.lit ? row.tab.player.clock.time : -1
                onSeek: (time) => row.tab.playParagraph(time)
            }
            Loader {
                id: editorLoader
                active: row.editing && !row.pooled
                width: parent.width
                sourceComponent: ParagraphEditor { editing: row.tab.editing }
            }
        }

        HoverHandler {
            onHoveredChanged: hovered ? row.tab.enterParagraph(row.paragraph) : row.tab.leaveParagraph(row.paragraph)
        }

        ParagraphActions {
            id: actions
            objectName: "transcript.actions." + row.paragraph
            visible: row.barShown
            anchors.right: parent.right
            anchors.rightMargin: -6
            y: -31
            canEdit: row.tab.canEdit
            canMark: row.tab.canMark
            onCopy: row.tab.copyParagraph(row.paragraph)
            onEdit: row.tab.editParagraph(row.paragraph)
            onFix: row.tab.fixParagraph(sentence.selectedText)
            onAsk: row.tab.askParagraph(row.paragraph)
            onMark: row.tab.markParagraph(row.paragraph)
            HoverHandler {
                onHoveredChanged: hovered ? row.tab.enterBar(row.paragraph) : row.tab.leaveBar(row.paragraph)
            }
        }
    }
}
