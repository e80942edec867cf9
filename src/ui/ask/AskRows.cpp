/*
 * Serves recordings' names, found quotes, history entries and scope chips to views by role. The
 * quote and history models keep a reference to one RecordingLookup, which must outlive them; each
 * quote list reads titles and dates from it when a row is drawn. Since the lookup emits nothing,
 * new recordings reach the screen through setRecordings followed by refreshRecordings. The history
 * model owns one quote list per entry, made on first request and updated or dropped in setRows.
 * Quotes are compared by position, while entries and chips are synced by key.
 */
#include "ui/ask/AskRows.h"

#include "core/L10n.h"
#include "library/TranscriptTime.h"

#include <QCoreApplication>
#include <QLocale>

using namespace Qt::StringLiterals;

// --- RecordingLookup ------------------------------------------------------------------

void RecordingLookup::setRecordings(const std::vector<SessionMeta>& sessions)
{
    // Starting empty is what makes a deleted recording unknown to find.
    byID_.clear();
    byID_.reserve(qsizetype(sessions.size()));
    // QHash::insert would replace an earlier value, so the contains check is what lets the first
    // of two equal ids win.
    for (const SessionMeta& m : sessions)
        if (!byID_.contains(m.id))
            byID_.insert(m.id, {m.title, m.createdAt});
}

// The pointer goes into the hash, so it must not be kept past the next setRecordings.
const RecordingLookup::Recording* RecordingLookup::find(const QString& id) const
{
    const auto it = byID_.constFind(id);
    return it == byID_.constEnd() ? nullptr : &*it;
}

QString RecordingLookup::title(const QString& id, const std::optional<QString>& fallback) const
{
    // A known recording wins even with an empty title; the fallback serves unknown ids alone.
    if (const Recording* r = find(id))
        return r->title;
    // The translation context is spelled out because this class is no QObject and has no tr of its
    // own.
    return fallback ? *fallback : QCoreApplication::translate("AskAllPane", "已删除的录音");
}

// --- HitRows --------------------------------------------------------------------------

HitRows::HitRows(const RecordingLookup& lookup, QObject* parent) : QAbstractListModel(parent), lookup_(lookup) {}

QString HitRows::dayText(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    // The day is taken in local time: March 5, 23:30 UTC shows as "Mar 6" or "3月6日" on a machine
    // at UTC+8.
    const QDate day = date.toLocalTime().date();
    return L10n::isEnglish() ? QLocale(u"en_US"_s).toString(day, u"MMM d"_s)
                             : QLocale(u"zh_CN"_s).toString(day, u"M月d日"_s);
}

QVariant HitRows::data(const QModelIndex& index, int role) const
{
    // A valid index never has a negative row, so the upper bound is all that is left to check.
    if (!index.isValid() || index.row() >= count())
        return {};
    const AskAllHit& hit = hits_[size_t(index.row())];
    switch (role) {
    case titleRole: return lookup_.title(hit.id);
    case dateRole: {
        const RecordingLookup::Recording* r = lookup_.find(hit.id);
        // A recording that is gone gives an empty date, while its title falls back to the
        // placeholder.
        return r ? dayText(r->createdAt) : QString();
    }
    case timeRole: return Transcript::clock(hit.start);
    case textRole: return hit.text;
    case recordingRole: return hit.id;
    case startRole: return hit.start;
    default: return {};
    }
}

QHash<int, QByteArray> HitRows::roleNames() const
{
    return {{titleRole, "title"}, {dateRole, "date"},           {timeRole, "time"},
            {textRole, "quote"},  {recordingRole, "recording"}, {startRole, "start"}};
}

// Compares by position, not identity: a quote added at the front changes the rows after it instead
// of moving them. From 3 quotes to 5, rows 0 to 2 are compared and rows 3 to 4 inserted; from 5 to
// 2, rows 0 to 1 are compared and rows 2 to 4 removed.
void HitRows::setHits(const std::vector<AskAllHit>& hits)
{
    const int before = count();
    const int shared = std::min(before, int(hits.size()));
    for (int i = 0; i < shared; ++i)
        if (!(hits_[size_t(i)] == hits[size_t(i)])) {
            hits_[size_t(i)] = hits[size_t(i)];
            emit dataChanged(index(i), index(i));
        }
    if (int(hits.size()) > before) {
        // The vector must change between the begin and end calls, or attached views lose track of
        // the rows.
        beginInsertRows({}, before, int(hits.size()) - 1);
        hits_.insert(hits_.end(), hits.begin() + before, hits.end());
        endInsertRows();
    } else if (int(hits.size()) < before) {
        beginRemoveRows({}, int(hits.size()), before - 1);
        hits_.resize(hits.size());
        endRemoveRows();
    }
    if (count() != before)
        emit countChanged();
}

void HitRows::refreshRecordings()
{
    // With no rows, index(count() - 1) would be invalid. Title and date are the two roles read
    // from the lookup, so the others are not repainted.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {titleRole, dateRole});
}

// --- AskHistoryRows -------------------------------------------------------------------

AskHistoryRows::AskHistoryRows(const RecordingLookup& lookup, QObject* parent) : SyncedRows(parent), lookup_(lookup) {}

// Milliseconds since the epoch do not depend on the time zone: 1.5 s after it gives "1500".
// setRows syncs by the same number, so rows and quote lists agree on what an entry is.
QString AskHistoryRows::key(const QDateTime& askedAt) { return QString::number(askedAt.toMSecsSinceEpoch()); }

const AskEntryRow* AskHistoryRows::row(int index) const
{
    // Out-of-range values give null, including the -1 that indexOf returns. The pointer is good
    // until the next setRows.
    return index >= 0 && index < count() ? &rows_[size_t(index)] : nullptr;
}

int AskHistoryRows::indexOf(const QDateTime& askedAt) const
{
    for (int i = 0; i < count(); ++i)
        if (rows_[size_t(i)].entry.askedAt == askedAt)
            return i;
    return -1;
}

std::vector<AskAllHit> AskHistoryRows::shownHits(const AskAllEntry& entry)
{
    const auto& all = entry.hits;
    // Caps the quotes at hitLimit: 55 found give the first 40, 12 give all 12.
    return {all.begin(), all.begin() + std::min<qsizetype>(qsizetype(all.size()), hitLimit)};
}

HitRows* AskHistoryRows::hitsOf(const AskEntryRow& row) const
{
    const QString k = key(row.entry.askedAt);
    // A reference into the hash, so storing the new list below also caches it; operator[] puts
    // null there for a new key.
    HitRows*& rows = hits_[k];
    if (!rows) {
        // Being the parent, this model deletes the lists still left when it goes. The cast is
        // needed because data() is const and a parent is not.
        rows = new HitRows(lookup_, const_cast<AskHistoryRows*>(this));
        rows->setHits(shownHits(row.entry));
    }
    return rows;
}

QVariant AskHistoryRows::data(const QModelIndex& index, int role) const
{
    const AskEntryRow* r = row(index.row());
    if (!index.isValid() || !r)
        return {};
    switch (role) {
    case keyRole: return key(r->entry.askedAt);
    case questionRole: return r->entry.question;
    case metaRole: return r->meta;
    case answerRole: return r->entry.answer;
    case hasAnswerRole: return !r->entry.answer.isEmpty();
    case sourcesRole: return r->sources;
    case hitsHeaderRole: return r->hitsHeader;
    case hitsOpenRole: return r->hitsOpen;
    case hitsRole: return QVariant::fromValue<QObject*>(hitsOf(*r));
    case deepOfferedRole: return r->deepOffered;
    case deepEnabledRole: return r->deepEnabled;
    case deepButtonRole: return r->deepButton;
    // Running depends on a status being present, not on its text: an empty status still counts as
    // running and shows as "".
    case deepRunningRole: return r->deepStatus.has_value();
    case deepStatusRole: return r->deepStatus.value_or(QString());
    case errorRole: return r->error;
    default: return {};
    }
}

QHash<int, QByteArray> AskHistoryRows::roleNames() const
{
    return {{keyRole, "key"},
            {questionRole, "question"},
            {metaRole, "meta"},
            {answerRole, "answer"},
            {hasAnswerRole, "hasAnswer"},
            {sourcesRole, "sources"},
            {hitsHeaderRole, "hitsHeader"},
            {hitsOpenRole, "hitsOpen"},
            {hitsRole, "hits"},
            {deepOfferedRole, "deepOffered"},
            {deepEnabledRole, "deepEnabled"},
            {deepButtonRole, "deepButton"},
            {deepRunningRole, "deepRunning"},
            {deepStatusRole, "deepStatus"},
            {errorRole, "error"}};
}

void AskHistoryRows::setRows(std::vector<AskEntryRow> next)
{
    const int before = count();
    sync(rows_, std::move(next), [](const AskEntryRow& r) { return r.entry.askedAt.toMSecsSinceEpoch(); });
    // The found quotes of the entries that are gone go with them.
    QHash<QString, const AskEntryRow*> kept;
    // Built after the sync because the pointers go into rows_, which must not change until the
    // loop below is done.
    for (const AskEntryRow& r : rows_)
        kept.insert(key(r.entry.askedAt), &r);
    for (auto it = hits_.begin(); it != hits_.end();) {
        if (const AskEntryRow* r = kept.value(it.key())) {
            // The list object stays and its content is updated, so a delegate holding it keeps a
            // valid model.
            it.value()->setHits(shownHits(r->entry));
            ++it;
            continue;
        }
        // Deletion waits for the event loop, as a delegate may still be using the list in this
        // call.
        it.value()->deleteLater();
        it = hits_.erase(it);
    }
    if (count() != before)
        emit countChanged();
}

// Reaches the quote lists made so far. The entries' own meta and sources are stored in the rows,
// so they change through setRows instead.
void AskHistoryRows::refreshRecordings()
{
    for (HitRows* rows : std::as_const(hits_))
        rows->refreshRecordings();
}

// --- ScopeChips -----------------------------------------------------------------------

size_t qHash(const AskRange& range, size_t seed) { return qHashMulti(seed, int(range.kind), range.series); }

QVariant ScopeChips::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(chips_.size()))
        return {};
    const Chip& chip = chips_[size_t(index.row())];
    switch (role) {
    case labelRole: return chip.label;
    case selectedRole: return chip.selected;
    case customRole: return chip.range.kind == AskRange::Kind::custom;
    default: return {};
    }
}

QHash<int, QByteArray> ScopeChips::roleNames() const
{
    return {{labelRole, "label"}, {selectedRole, "selected"}, {customRole, "custom"}};
}

void ScopeChips::setChips(std::vector<Chip> next)
{
    // The range is the key, so a chip is the same one while its kind and series match. Moving the
    // selection from "all" to "last7" keeps both chips and changes their selected flags.
    sync(chips_, std::move(next), [](const Chip& c) { return c.range; });
}
