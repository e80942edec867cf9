/*
 * Keeps the rows of a picker in step with new entries while telling the view only what changed.
 * The current value is stored apart from the entries, and currentIndex() searches for it on each
 * call, so a value that no entry has is kept and gets marked once assign() brings a matching
 * entry.
 */
#include "ui/settings/OptionList.h"

void OptionList::assign(std::vector<Entry> entries)
{
    // Taken before the rows change, because currentIndex() searches the live entries.
    const int before = currentIndex();
    // Rows are compared by position, then the tail is added or cut. From A, B, C to A, X: row 0
    // stays, row 1 is reported as changed, row 2 is removed.
    const size_t common = std::min(entries.size(), entries_.size());
    for (size_t i = 0; i < common; ++i) {
        if (entries_[i] == entries[i])
            continue;
        entries_[i] = entries[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (entries.size() > entries_.size()) {
        beginInsertRows({}, int(entries_.size()), int(entries.size()) - 1);
        entries_.insert(entries_.end(), entries.begin() + qsizetype(common), entries.end());
        endInsertRows();
        emit countChanged();
    } else if (entries.size() < entries_.size()) {
        beginRemoveRows({}, int(entries.size()), int(entries_.size()) - 1);
        entries_.resize(entries.size());
        endRemoveRows();
        emit countChanged();
    }
    if (currentIndex() != before)
        emit currentChanged();
}

void OptionList::select(const std::optional<QString>& value)
{
    if (current_ == value)
        return;
    const int before = currentIndex();
    current_ = value;
    // The search runs on both sides of the assignment to find the row losing the mark and the row
    // gaining it; -1 means there is no such row to repaint.
    const int after = currentIndex();
    if (before >= 0)
        emit dataChanged(index(before), index(before), {SelectedRole});
    if (after >= 0)
        emit dataChanged(index(after), index(after), {SelectedRole});
    emit currentChanged();
}

int OptionList::currentIndex() const
{
    if (!current_)
        return -1;
    // Notes are skipped even if their value matches, and the first match wins.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].note && entries_[i].value == *current_)
            return int(i);
    return -1;
}

QString OptionList::currentLabel() const
{
    const int at = currentIndex();
    return at >= 0 ? entries_[size_t(at)].label : QString();
}

std::optional<QString> OptionList::valueAt(int row) const
{
    if (row < 0 || row >= count() || entries_[size_t(row)].note)
        return std::nullopt;
    return entries_[size_t(row)].value;
}

int OptionList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant OptionList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Entry& e = entries_[size_t(index.row())];
    switch (role) {
    case LabelRole: return e.label;
    case ValueRole: return e.value;
    case NoteRole: return e.note;
    case SelectedRole: return !e.note && current_ && e.value == *current_;
    }
    return {};
}

QHash<int, QByteArray> OptionList::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {NoteRole, "note"}, {SelectedRole, "selected"}};
}
