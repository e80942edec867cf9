import QtQuick
import QtQuick.Layouts
import Orlatch.Kit

// Markdown that the language model wrote, one block a line. Time links
// ("kest-seek:…") and every other link go to `linkHandler` first (a function
// that answers true when it took the link); what it leaves goes to Links.
// With `showsSource`, rows traced to the transcript offer a jump button that
// signals `source` with the row's text.
Column {
    id: view
    property string text
    property bool hideTitle: false
    property bool showsSource: false
    property var linkHandler: null
    property font font: Theme.body
    signal source(string text)

    spacing: 6

    function activate(target) {
        if (view.linkHandler && view.linkHandler(target))
            return
        Links.open(target)
    }

    MarkdownBlocks {
        id: parsed
        text: view.text
        hideTitle: view.hideTitle
    }

    // The blocks change in place: a block that stays keeps its row, so a streamed
    // answer redraws only its growing end.
    Repeater {
        model: parsed
        delegate: Loader {
            required property int index
            required property string kind
            required property string text
            required property int level
            required property bool done
            objectName: "markdown.block" + index
            width: view.width
            sourceComponent: ({
                h1: heading, h2: heading, h3: heading, bullet: bullet, todo: todo,
                quote: quote, paragraph: paragraph, rule: rule
            })[kind]
            readonly property var block: ({kind: kind, text: text, level: level, done: done})
        }
    }

    Component {
        id: heading
        Item {
            readonly property var b: parent.block
            width: parent.width
            implicitHeight: line.implicitHeight + line.y + (b.kind === "h1" ? 4 : b.kind === "h2" ? 2 : 0)
            MarkdownInline {
                id: line
                y: b.kind === "h2" ? 12 : b.kind === "h3" ? 6 : 0
                width: parent.width
                markdown: b.text
                font: b.kind === "h1" ? Theme.title : b.kind === "h2" ? Theme.system(15.5, Theme.Semibold) : Theme.headline
                onLink: (target) => view.activate(target)
            }
        }
    }
    Component {
        id: bullet
        SourceLine {
            readonly property var b: parent.block
            width: parent.width
            leftInset: b.level * 16
            text: b.text
            offersJump: view.showsSource
            onJump: (t) => view.source(t)
            RowLayout {
                spacing: 8
                Text {
                    text: "•"
                    textFormat: Text.PlainText
                    font: view.font
                    color: Theme.textSecondary
                    Layout.alignment: Qt.AlignBaseline
                }
                MarkdownInline {
                    markdown: b.text
                    font: view.font
                    lineSpacing: 3
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline
                    onLink: (target) => view.activate(target)
                }
            }
        }
    }
    Component {
        id: todo
        SourceLine {
            readonly property var b: parent.block
            width: parent.width
            text: b.text
            offersJump: view.showsSource
            onJump: (t) => view.source(t)
            RowLayout {
                spacing: 8
                SymbolIcon {
                    name: b.done ? "checkmark.square" : "square"
                    color: Theme.textSecondary
                    implicitWidth: 13
                    implicitHeight: 13
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 3
                }
                MarkdownInline {
                    markdown: b.text
                    font: Theme.reading
                    lineSpacing: 3
                    Layout.fillWidth: true
                    onLink: (target) => view.activate(target)
                }
            }
        }
    }
    Component {
        id: quote
        SourceLine {
            readonly property var b: parent.block
            width: parent.width
            text: b.text
            offersJump: view.showsSource
            onJump: (t) => view.source(t)
            Item {
                implicitHeight: quoted.implicitHeight
                MarkdownInline {
                    id: quoted
                    x: 12
                    width: parent.width - 12
                    markdown: b.text
                    font: Theme.italic(view.font)
                    color: Theme.textSecondary
                    lineSpacing: 3
                    onLink: (target) => view.activate(target)
                }
                Rectangle { width: 2; height: parent.height; color: Theme.line }
            }
        }
    }
    Component {
        id: paragraph
        SourceLine {
            readonly property var b: parent.block
            width: parent.width
            text: b.text
            offersJump: view.showsSource
            onJump: (t) => view.source(t)
            MarkdownInline {
                markdown: b.text
                font: view.font
                lineSpacing: 3
                onLink: (target) => view.activate(target)
            }
        }
    }
    Component {
        id: rule
        Item {
            width: parent.width
            implicitHeight: 13
            Rectangle { y: 6; width: parent.width; height: 1; color: Theme.line }
        }
    }
}
