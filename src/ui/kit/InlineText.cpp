#include "ui/kit/InlineText.h"

#include "ui/kit/MarkdownParser.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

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
    if (document_ && document_->textDocument())
        write(*document_->textDocument(), text_, linkColor_, lineSpacing_);
}

void InlineText::write(QTextDocument& document, const QString& text, const QColor& linkColor, double lineSpacing)
{
    document.clear();
    QTextCursor cursor(&document);
    QTextBlockFormat block;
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
        chars.replace(u'\n', u' ');
        cursor.insertText(chars, format);
    }
}
