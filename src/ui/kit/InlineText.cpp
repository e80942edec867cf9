/*
 * Turns one block of inline Markdown into formatted characters in a text document, then reads the
 * links back out of it. Each setter that gets a new value goes through update(), which has write()
 * fill the document afresh and then walks its fragments. The setter emits changed() only after
 * that, so a listener finds the links already matching the text.
 */
#include "ui/kit/InlineText.h"

#include "ui/kit/MarkdownParser.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QVariantMap>

using namespace Qt::StringLiterals;

void InlineText::setDocument(QQuickTextDocument* document)
{
    if (document == document_)
        return;
    document_ = document;
    update();
    emit changed();
}

void InlineText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
    emit changed();
}

void InlineText::setLinkColor(const QColor& color)
{
    if (color == linkColor_)
        return;
    linkColor_ = color;
    update();
    emit changed();
}

void InlineText::setLineSpacing(double spacing)
{
    if (spacing == lineSpacing_)
        return;
    lineSpacing_ = spacing;
    update();
    emit changed();
}

void InlineText::update()
{
    // Cleared before the early return, so that without a document the list is empty and holds no
    // positions from the last one.
    links_.clear();
    QTextDocument* document = document_ ? document_->textDocument() : nullptr;
    if (!document)
        return;
    write(*document, text_, linkColor_, lineSpacing_);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            const QString target = fragment.charFormat().anchorHref();
            QVariantMap last = links_.isEmpty() ? QVariantMap() : links_.last().toMap();
            // Fragments join when they touch and share a target: "[a **b** c](u)" is written as "a
            // " at 0–2, "b" at 2–3 and " c" at 3–5, and becomes one entry from 0 to 5.
            if (!links_.isEmpty() && last[u"target"_s] == target && last[u"end"_s].toInt() == fragment.position()) {
                // One link written in several formats (bold inside it): one control.
                last[u"end"_s] = fragment.position() + fragment.length();
                last[u"text"_s] = last[u"text"_s].toString() + fragment.text();
                links_.last() = last;
                continue;
            }
            links_.append(QVariantMap{{u"start"_s, fragment.position()},
                                      {u"end"_s, fragment.position() + fragment.length()},
                                      {u"target"_s, target},
                                      {u"text"_s, fragment.text()}});
        }
}

void InlineText::write(QTextDocument& document, const QString& text, const QColor& linkColor, double lineSpacing)
{
    document.clear();
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    // The spacing is added between lines in pixels; it is not a multiple of the line height, and 0
    // adds nothing.
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    for (const MarkdownParser::Run& run : MarkdownParser::inlineRuns(text)) {
        QTextCharFormat format;
        if (run.strong)
            format.setFontWeight(QFont::Bold);
        if (run.emphasis)
            format.setFontItalic(true);
        if (run.strike)
            format.setFontStrikeOut(true);
        if (run.code)
            format.setFontFamilies(QStringList{u"DejaVu Sans Mono"_s, u"monospace"_s});
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link);
            if (linkColor.isValid())
                format.setForeground(linkColor);
        }
        // insertText takes the characters as they are: no markup in them is read.
        QString chars = run.text;
        // A newline given to insertText would start a second block. One space for one newline
        // keeps everything in a single block.
        chars.replace(u'\n', u' ');
        cursor.insertText(chars, format);
    }
}
