import QtQuick
import Orlatch.Kit

// One block's inline Markdown: plain text with styles and links, selectable.
// The text is written into the document as characters, never read as markup.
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

    InlineText {
        document: edit.textDocument
        text: edit.markdown
        linkColor: Theme.brandText
        lineSpacing: edit.lineSpacing
    }
    onLinkActivated: (target) => edit.link(target)

    HoverHandler { cursorShape: edit.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor }
}
