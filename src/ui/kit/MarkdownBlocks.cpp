#include "ui/kit/MarkdownBlocks.h"

#include "ui/kit/MarkdownParser.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

void MarkdownBlocks::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit changed();
}

void MarkdownBlocks::setHideTitle(bool hide)
{
    if (hide == hideTitle_)
        return;
    hideTitle_ = hide;
    emit changed();
}

QVariantList MarkdownBlocks::blocks() const
{
    QVariantList list;
    for (const MarkdownParser::Block& b : MarkdownParser::parse(text_, hideTitle_))
        list.append(QVariantMap{{u"kind"_s, MarkdownParser::kindName(b.kind)},
                                {u"text"_s, b.text},
                                {u"level"_s, b.level},
                                {u"done"_s, b.done}});
    return list;
}
