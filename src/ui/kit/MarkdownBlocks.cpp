/*
 * Holds parsed Markdown blocks as the rows of a list model. A new text or title switch parses the
 * whole text again and compares the result with the rows held, so the views hear only of
 * differences. changed() follows once the rows are settled.
 */
#include "ui/kit/MarkdownBlocks.h"

#include <algorithm>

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
    std::vector<MarkdownParser::Block> next = MarkdownParser::parse(text_, hideTitle_);
    const size_t kept = std::min(blocks_.size(), next.size());
    // Rows are matched by index, not by content: a line put in at the top changes the rows after
    // it and adds one at the end.
    for (size_t i = 0; i < kept; ++i) {
        if (blocks_[i] == next[i])
            continue;
        blocks_[i] = next[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (next.size() < blocks_.size()) {
        beginRemoveRows({}, int(next.size()), int(blocks_.size()) - 1);
        blocks_.resize(next.size());
        endRemoveRows();
    } else if (next.size() > blocks_.size()) {
        beginInsertRows({}, int(blocks_.size()), int(next.size()) - 1);
        // The loop above has already settled the shared rows, so only the tail is copied: with 3
        // rows held and 5 parsed, rows 3 and 4 are added.
        blocks_.insert(blocks_.end(), next.begin() + std::ptrdiff_t(blocks_.size()), next.end());
        endInsertRows();
    }
}

int MarkdownBlocks::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(blocks_.size()); }

QVariant MarkdownBlocks::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(blocks_.size()))
        return {};
    const MarkdownParser::Block& b = blocks_[size_t(index.row())];
    switch (role) {
    case KindRole: return MarkdownParser::kindName(b.kind);
    case TextRole: return b.text;
    case LevelRole: return b.level;
    case DoneRole: return b.done;
    default: return {};
    }
}

QHash<int, QByteArray> MarkdownBlocks::roleNames() const
{
    return {{KindRole, "kind"}, {TextRole, "text"}, {LevelRole, "level"}, {DoneRole, "done"}};
}
