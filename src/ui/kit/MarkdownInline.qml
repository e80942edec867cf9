import QtQuick
import Orlatch.Kit

// One block's inline Markdown: plain text with styles and links, selectable.
// The text is written into the document as characters, never read as markup.
// A screen reader reads the block as text; each link is a control of its own
// over the words, which Tab reaches and Space or Return follows.
TextEdit {
    id: edit
    property string markdown
    property real lineSpacing: 0
    signal link(string target)

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Theme.ink
    selectionColor: Theme.alpha(Theme.brand, 0.25)
    selectedTextColor: color
    activeFocusOnPress: false
    Accessible.role: Accessible.StaticText
    Accessible.name: edit.length > 0 ? edit.getText(0, edit.length) : ""

    InlineText {
        id: runs
        document: edit.textDocument
        text: edit.markdown
        linkColor: Theme.brandText
        lineSpacing: edit.lineSpacing
    }
    onLinkActivated: (target) => edit.link(target)

    HoverHandler { cursorShape: edit.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor }

    Repeater {
        model: runs.links
        Pressable {
            required property var modelData
            required property int index
            objectName: "markdown.link." + index
            // Laid out again with the text: its width and height are in the bindings.
            readonly property rect first: edit.width, edit.contentHeight, edit.positionToRectangle(modelData.start)
            readonly property rect last: edit.width, edit.contentHeight, edit.positionToRectangle(modelData.end)
            x: first.x
            y: first.y
            width: Math.max(4, last.y > first.y ? edit.width - first.x : last.x - first.x)
            height: first.height
            hoverEnabled: false
            name: modelData.text
            role: Accessible.Link
            ringRadius: 3
            onActivated: edit.link(modelData.target)
        }
    }
}
