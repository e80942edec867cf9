/*
 * Shows the learned voices as a sorted list and runs the question that comes before forgetting
 * them. The voice book belongs to the model: each change there is merged into the rows by
 * VoiceList::update, and a confirmed answer goes back to the model, whose signal then refreshes
 * the list. At most one question is open, either about one voice, held by id, or about all of
 * them. The on switch is independent of this and is stored as soon as it changes.
 */
#include "ui/settings/KnownVoicesSection.h"

#include "app/model/AppModel.h"
#include "base/ShownNames.h"
#include "services/RecordingPrefs.h"
#include "ui/settings/SettingsPane.h"

#include <QCollator>

#include <algorithm>

void VoiceList::update(std::vector<VoiceProfile> book)
{
    QCollator collator;
    // The stable sort leaves equal names in the order the book gave them, so they do not swap
    // places between updates.
    std::stable_sort(book.begin(), book.end(), [&](const VoiceProfile& a, const VoiceProfile& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    // Rows that went are removed one by one and new ones inserted where they belong,
    // so the rows that stay keep their place in the view.
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        // Going from the last row to the first keeps the indexes still to be visited valid after
        // an erase.
        const auto kept = std::find_if(book.begin(), book.end(), [&](const VoiceProfile& p) { return p.id == rows_[size_t(i)].id; });
        if (kept != book.end())
            continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    // Before step i, rows 0 to i-1 already match the book. If B in A, B, C is renamed to sort
    // last, step 1 finds C at row 2 and moves it to 1, and step 2 finds B in place and only
    // updates its name.
    for (size_t i = 0; i < book.size(); ++i) {
        if (i < rows_.size() && rows_[i].id == book[i].id) {
            // Same voice, same place: views are told only when its content differs.
            if (!(rows_[i] == book[i])) {
                rows_[i] = book[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        // The search starts at i because the earlier rows are settled. Row i itself was just ruled
        // out, so a hit lies further down and the move is always upwards, which beginMoveRows
        // accepts with i as destination.
        const auto there = std::find_if(rows_.begin() + qsizetype(i), rows_.end(),
                                        [&](const VoiceProfile& p) { return p.id == book[i].id; });
        if (there != rows_.end()) {
            const int from = int(there - rows_.begin());
            beginMoveRows({}, from, from, {}, int(i));
            // Copied out first, because erase invalidates the iterator.
            VoiceProfile moved = *there;
            rows_.erase(there);
            rows_.insert(rows_.begin() + qsizetype(i), moved);
            endMoveRows();
            if (!(rows_[i] == book[i])) {
                rows_[i] = book[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        rows_.insert(rows_.begin() + qsizetype(i), book[i]);
        endInsertRows();
    }
}

int VoiceList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant VoiceList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const VoiceProfile& p = rows_[size_t(index.row())];
    switch (role) {
    case IdRole: return p.id.toString(QUuid::WithoutBraces);
    case NameRole: return p.name;
    // The section's tr is used, so this text is translated in the section's context; %n picks the
    // plural form from the sample count.
    case LearnedRole: return KnownVoicesSection::tr("从 %n 条录音里学的", nullptr, int(p.samples));
    }
    return {};
}

QHash<int, QByteArray> VoiceList::roleNames() const
{
    return {{IdRole, "voiceId"}, {NameRole, "name"}, {LearnedRole, "learned"}};
}

KnownVoicesSection::KnownVoicesSection(SettingsPane& pane, QObject* parent)
    : QObject(parent), model_(*pane.services().model), on_(RecordingPrefs::recognizeVoices())
{
    list_.update(model_.voiceBook());
    connect(&model_, &AppModel::voiceBookChanged, this, [this] {
        // The rows are updated before changed goes out, since count() is read from them.
        list_.update(model_.voiceBook());
        // A question about a voice that is gone meanwhile is no question any more.
        if (forgetting_ && !voice(*forgetting_))
            forgetting_.reset();
        emit changed();
    });
}

std::optional<VoiceProfile> KnownVoicesSection::voice(const QUuid& id) const
{
    // Looked up in the model's book rather than in the rows; an id that is gone gives nullopt.
    for (const VoiceProfile& p : model_.voiceBook())
        if (p.id == id)
            return p;
    return std::nullopt;
}

void KnownVoicesSection::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    RecordingPrefs::setRecognizeVoices(on);
    emit changed();
}

void KnownVoicesSection::askForget(const QString& id)
{
    // Text that is no UUID parses to a null id and is ignored, as is an id the book does not hold.
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull() || !voice(uuid))
        return;
    confirmClear_ = false;
    forgetting_ = uuid;
    emit changed();
}

void KnownVoicesSection::askForgetAll()
{
    // With fewer than two voices there is nothing for an all-at-once question to add to the single
    // one.
    if (count() < 2)
        return;
    forgetting_.reset();
    confirmClear_ = true;
    // Fixed here so the number in the title stays the same if the book changes while the question
    // is open.
    clearCount_ = count();
    emit changed();
}

QString KnownVoicesSection::questionTitle() const
{
    if (confirmClear_)
        return tr("忘掉全部 %n 个声音？", nullptr, clearCount_);
    if (forgetting_)
        if (const auto p = voice(*forgetting_))
            return tr("忘掉「%1」的声音？").arg(ShownNames::inLine(p->name));
    return {};
}

QString KnownVoicesSection::questionMessage() const
{
    if (confirmClear_)
        return tr("以后的录音不再自动标上这些名字；已经标好的录音不变。");
    if (forgetting_)
        return tr("以后不再自动认出 TA；已经标好的录音不变。在录音里再给 TA 改一次名，会重新记住。");
    return {};
}

QString KnownVoicesSection::questionButton() const { return confirmClear_ ? tr("全部忘掉") : tr("忘掉"); }

void KnownVoicesSection::answer(bool forget)
{
    // The question is copied and closed before the model acts, because forgetting changes the book
    // and the handler above may then reset forgetting_.
    const bool all = confirmClear_;
    const auto one = forgetting_;
    confirmClear_ = false;
    forgetting_.reset();
    emit changed();
    if (!forget)
        return;
    if (all)
        model_.forgetAllVoices();
    else if (one)
        model_.forgetVoice(*one);
}
