/*
 * Serves the vocabulary entries to a QML list view by role and tells the view what changed.
 * setItems compares the new list with the held one: a different list resets the model, an equal
 * one goes on to setSelected, which refreshes selectedRole alone and so keeps the view's delegates
 * and scroll position.
 */
#include "ui/vocabulary/VocabularyRows.h"

#include "ui/vocabulary/WordRow.h"

QVariant VocabularyRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(items_.size()))
        return {};
    const VocabularyItem& item = items_[size_t(index.row())];
    switch (role) {
    case idRole: return item.id();
    case termRole: return item.term;
    case wrongsRole: return WordRow::wrongsText(item);
    case hasWrongsRole: return !item.wrongs.isEmpty();
    case sourceRole: return VocabularySources::label(item.source);
    case addedRole: return WordRow::addedText(item.added);
    case selectedRole: return selected_.contains(item.id());
    default: return {};
    }
}

QHash<int, QByteArray> VocabularyRows::roleNames() const
{
    // Delegates read the id as "key", since id is a reserved word in QML.
    return {{idRole, "key"},        {termRole, "term"},     {wrongsRole, "wrongs"},     {hasWrongsRole, "hasWrongs"},
            {sourceRole, "source"}, {addedRole, "added"},   {selectedRole, "selected"}};
}

void VocabularyRows::setItems(const std::vector<VocabularyItem>& items, const QSet<QString>& selected)
{
    // Set before the reset, because views read data() again during endResetModel.
    selected_ = selected;
    if (items == items_) {
        setSelected(selected);
        return;
    }
    // Compared before items_ is overwritten; a reset to a list of equal length leaves count
    // unannounced.
    const bool counted = items.size() != items_.size();
    beginResetModel();
    items_ = items;
    endResetModel();
    if (counted)
        emit countChanged();
}

void VocabularyRows::setSelected(const QSet<QString>& selected)
{
    selected_ = selected;
    if (!items_.empty())
        emit dataChanged(index(0), index(int(items_.size()) - 1), {selectedRole});
}
