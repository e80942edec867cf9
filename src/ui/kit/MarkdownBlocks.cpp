#include "ui/kit/MarkdownBlocks.h"

#include "ui/kit/MarkdownParser.h"

using namespace Qt::StringLiterals;

int MarkdownBlockRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(blocks_.size());
}

QVariant MarkdownBlockRows::data(const QModelIndex& index, int role) const
{
    if (role != blockRole || !index.isValid() || index.row() >= int(blocks_.size()))
        return {};
    return blocks_[size_t(index.row())];
}

QHash<int, QByteArray> MarkdownBlockRows::roleNames() const { return {{blockRole, "block"}}; }

void MarkdownBlockRows::setBlocks(std::vector<QVariantMap> blocks)
{
    const int kept = int(std::min(blocks.size(), blocks_.size()));
    if (blocks.size() < blocks_.size()) {
        beginRemoveRows({}, kept, int(blocks_.size()) - 1);
        blocks_.resize(blocks.size());
        endRemoveRows();
    }
    for (int i = 0; i < kept; ++i) {
        if (blocks_[size_t(i)] == blocks[size_t(i)])
            continue;
        blocks_[size_t(i)] = blocks[size_t(i)];
        emit dataChanged(index(i), index(i), {blockRole});
    }
    if (blocks.size() > blocks_.size()) {
        beginInsertRows({}, int(blocks_.size()), int(blocks.size()) - 1);
        blocks_.insert(blocks_.end(), blocks.begin() + qsizetype(blocks_.size()), blocks.end());
        endInsertRows();
    }
}

void MarkdownBlocks::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reparse();
    emit changed();
}

void MarkdownBlocks::setHideTitle(bool hide)
{
    if (hide == hideTitle_)
        return;
    hideTitle_ = hide;
    reparse();
    emit changed();
}

void MarkdownBlocks::reparse()
{
    std::vector<QVariantMap> blocks;
    for (const MarkdownParser::Block& b : MarkdownParser::parse(text_, hideTitle_))
        blocks.push_back(QVariantMap{{u"kind"_s, MarkdownParser::kindName(b.kind)},
                                     {u"text"_s, b.text},
                                     {u"level"_s, b.level},
                                     {u"done"_s, b.done}});
    rows_.setBlocks(std::move(blocks));
}
