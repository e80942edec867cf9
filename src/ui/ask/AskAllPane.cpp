/*
 * Holds the state behind the pane that asks questions across recordings: the question box, the
 * scope chips, the running job and the past answers. Signals of the app model, the ask state and
 * the local models lead to stateChanged(), sessionsChanged() or refreshAI(), which compare with
 * what was last shown, rebuild what moved and emit. User actions go the other way, as calls on the
 * model, and their effects come back through those signals. The recording lookup is shared by both
 * hit lists and must be refreshed before them. Coroutines check that the pane still exists before
 * they touch a member after waiting.
 */
#include "ui/ask/AskAllPane.h"

#include "ai/LocalAIModel.h"
#include "app/model/AppModel.h"
#include "ask/AskAllJobs.h"
#include "core/L10n.h"
#include "library/SeriesText.h"

#include <QLocale>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Dates are written with these two fixed locales, so month names follow the interface language and
// not the system's region settings.
const QLocale& english()
{
    static const QLocale locale(u"en_US"_s);
    return locale;
}

const QLocale& chinese()
{
    static const QLocale locale(u"zh_CN"_s);
    return locale;
}

QString dayLabel(const QDate& day)
{
    // The year is left out: "Mar 5" in the English interface, "3月5日" otherwise.
    return L10n::isEnglish() ? english().toString(day, u"MMM d"_s) : chinese().toString(day, u"M月d日"_s);
}

// When an entry was asked: abbreviated month and day, hour and minute.
QString askedText(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    return L10n::isEnglish() ? english().toString(local, u"MMM d, h:mm AP"_s)
                             : chinese().toString(local, u"M月d日 HH:mm"_s);
}

}  // namespace

AskAllPane::AskAllPane(AppModel& model, LocalAIModel& searchModel, Confirm confirm, QObject* parent)
    : QObject(parent),
      model_(model),
      state_(model.askAllState()),
      searchModel_(&searchModel),
      confirm_(std::move(confirm)),
      card_(searchModel),
      jobHits_(lookup_),
      history_(lookup_)
{
    const QDate today = QDate::currentDate();
    customTo_ = today;
    // The picker starts on the last 30 days. Should that start not be a valid date, today stands
    // in, which keeps customFrom_ at or before customTo_.
    customFrom_ = today.addDays(-30).isValid() ? today.addDays(-30) : today;
    // Must come before refreshRows(), since building a row asks the lookup for titles and for the
    // recordings that still exist.
    lookup_.setRecordings(model.sessions());
    sessionCount_ = int(model.sessions().size());

    connect(&model, &AppModel::sessionsChanged, this, &AskAllPane::sessionsChanged);
    // The language-model profiles live in the settings: any change may give another client.
    connect(&model, &AppModel::settingChanged, this, &AskAllPane::refreshAI);
    // state_ may be null. The pane then has no entries, no job and the whole library as its scope,
    // so the methods below test it before each use.
    if (state_)
        connect(state_.get(), &AskAllState::changed, this, &AskAllPane::stateChanged);
    connect(&searchModel, &LocalAIModel::stateChanged, this, &AskAllPane::stateChanged);
    connect(&searchModel, &LocalAIModel::modelReady, this, &AskAllPane::prepareIndex);
    if (LocalAIModel* chat = model.services().chatModel) {
        connect(chat, &LocalAIModel::modelReady, this, &AskAllPane::prepareIndex);
        connect(chat, &LocalAIModel::stateChanged, this, &AskAllPane::refreshAI);
    }

    refreshChips();
    followJob();
    // The baseline for stateChanged(): without it, the first signal would count everything already
    // present as a change.
    shown_ = snapshot();
    refreshRows();
    refreshScopeCount();
    // The answer may come after the constructor has returned; askAI() then rebuilds the rows
    // itself, because the deep-read offer depends on ai_.available.
    refreshAI();
}

AskAllPane::~AskAllPane() = default;

// --- Following the model ----------------------------------------------------------------

AskAllPane::Snapshot AskAllPane::snapshot() const
{
    // Gathers the values whose change the view must hear of, so that stateChanged() can compare
    // them in one go. Without state_, all but searchReady keep their defaults.
    Snapshot s;
    s.searchReady = searchModel_ && searchModel_->isReady();
    if (!state_)
        return s;
    s.error = state_->error();
    s.errorOwner = state_->errorOwner();
    s.indexing = state_->indexing();
    s.deepJob = state_->deepJob();
    s.scope = state_->scope();
    s.jobRunning = state_->job().has_value();
    s.hasEntries = !state_->entries().empty();
    return s;
}

void AskAllPane::stateChanged()
{
    // Runs first, so job_ and the running job's hits are up to date before rows are rebuilt and
    // signals go out.
    followJob();
    const Snapshot now = snapshot();
    // Rebuilding rows is the costly part, so it happens only when something a row shows has moved:
    // the entries, the job, the deep read or the error. Indexing progress, for instance, only
    // leads to changed().
    const bool rowsMoved = (state_ && state_->entriesRevision() != rowsRevision_) || now.jobRunning != shown_.jobRunning
                           || now.deepJob != shown_.deepJob || now.error != shown_.error
                           || now.errorOwner != shown_.errorOwner;
    const bool scopeMoved = now.scope != shown_.scope;
    const bool moved = !(now == shown_);
    const bool jobMoved = now.jobRunning != shown_.jobRunning;
    // Replaced before the signals are emitted, so a handler that causes another stateChanged()
    // compares with the new values and does not report the same change again. The flags above need
    // the old ones and are therefore worked out first.
    shown_ = now;
    if (rowsMoved)
        refreshRows();
    if (scopeMoved)
        refreshScopeCount();
    if (moved)
        emit changed();
    if (jobMoved)
        emit questionChanged();
    // A question left for the pane is taken only while it is on screen, and only when it differs
    // from the one last seen; otherwise it waits for appear().
    if (onScreen_ && state_ && state_->pending() != pendingSeen_) {
        pendingSeen_ = state_->pending();
        takePending();
    }
}

void AskAllPane::followJob()
{
    std::optional<AskAllState::Job> job = state_ ? state_->job() : std::nullopt;
    // stateChanged() calls this for each change of the state, so an unchanged job must end here,
    // or jobChanged() would fire with every indexing step.
    if (job == job_)
        return;
    job_ = std::move(job);
    // The box's question is taken: it leaves the box (unless the user typed on meanwhile).
    if (job_ && sent_ && job_->question == *sent_) {
        if (question_.trimmed() == *sent_)
            setQuestion({});
        sent_.reset();
    }
    std::vector<AskAllHit> hits;
    // Only the first runningHitLimit quotes are listed while the job runs; jobHitsHeader() still
    // counts all of them. Without a job the list is emptied.
    if (job_)
        hits.assign(job_->hits.begin(), job_->hits.begin() + std::min<qsizetype>(qsizetype(job_->hits.size()), runningHitLimit));
    jobHits_.setHits(hits);
    emit jobChanged();
}

void AskAllPane::sessionsChanged()
{
    // The order matters: the lookup gets the new recordings before the lists and rows read it, and
    // the raised revision makes rowFor() drop its kept texts, whose titles and counts may be out
    // of date.
    lookup_.setRecordings(model_.sessions());
    sessionCount_ = int(model_.sessions().size());
    ++recordingsRevision_;
    history_.refreshRecordings();
    jobHits_.refreshRecordings();
    refreshChips();
    refreshScopeCount();
    refreshRows();
    emit changed();
    // canAsk() depends on the number of recordings, so the question area has to be told as well.
    emit questionChanged();
}

// Each request gets a higher number; when several overlap, askAI() uses only the answer to the
// latest one.
void AskAllPane::refreshAI() { askAI(++aiGeneration_); }

QCoro::Task<> AskAllPane::askAI(quint64 generation)
{
    const std::weak_ptr<bool> alive = alive_;
    auto choosing = model_.makeClientAsync(std::nullopt);
    const AppModel::ClientChoice choice = co_await std::move(choosing);
    // The weak pointer is tested first, because after the wait the pane may be gone and
    // aiGeneration_ must not be read then. An older generation means that a newer request is under
    // way and will bring the answer.
    if (alive.expired() || generation != aiGeneration_)
        co_return;
    // In order: the answer is known, a client exists, and it runs on this machine. An equal result
    // stops here, so most setting changes do not rebuild the rows.
    const AI next{true, choice.client.has_value(), choice.client && choice.client->profile().isLocalAI()};
    if (next == ai_)
        co_return;
    ai_ = next;
    refreshRows();
    emit changed();
}

void AskAllPane::prepareIndex() { model_.prepareAskIndex(); }

// --- Header -----------------------------------------------------------------------------

QString AskAllPane::countText() const { return tr("%n 条录音", nullptr, sessionCount_); }

bool AskAllPane::indexing() const { return state_ && state_->indexing().has_value(); }

QString AskAllPane::indexingText() const
{
    if (!indexing())
        return {};
    const AskAllState::Progress p = *state_->indexing();
    return tr("正在建立查找索引 %1/%2").arg(p.done).arg(p.total);
}

// Off while the index is being built, even when the search model is ready.
bool AskAllPane::meaningSearchOn() const { return !indexing() && searchModel_ && searchModel_->isReady(); }

bool AskAllPane::clearShown() const { return state_ && !state_->entries().empty() && !state_->job(); }

// --- The question area ------------------------------------------------------------------

void AskAllPane::setQuestion(const QString& question)
{
    // Text that the view hands back unchanged stops here and does not emit again.
    if (question == question_)
        return;
    question_ = question;
    emit questionChanged();
}

bool AskAllPane::canAsk() const
{
    return state_ && !state_->job() && !question_.trimmed().isEmpty() && sessionCount_ > 0;
}

void AskAllPane::submit()
{
    const QString text = question_.trimmed();
    if (text.isEmpty())
        return;
    if (!state_ || state_->job())
        return;  // the text stays in the box
    // The box keeps the text until a job takes it (followJob); an ask the model refuses leaves it there.
    sent_ = text;
    // sent_ has to be set before this call, since the state may report the new job while askAll()
    // is still running, and followJob() then needs sent_ to empty the box.
    model_.askAll(text);
    // No job with this text means the question was not taken. Forgetting it here keeps a later job
    // with the same words from emptying the box.
    if (!state_->job() || state_->job()->question != text)
        sent_.reset();
}

QString AskAllPane::suggestionLabel(int which) const
{
    return which == 0 ? tr("哪几次提到过…") : tr("前后说法有没有变化");
}

void AskAllPane::suggest(int which)
{
    // Fills the box without asking. The first suggestion is only the start of a sentence, so the
    // focus goes to the box for the user to finish it.
    setQuestion(which == 0 ? tr("哪几次提到过") : tr("关于这个话题，前后几次的说法有没有变化？"));
    emit focusQuestion();
}

QString AskAllPane::chipLabel(const AskRange& range) const
{
    switch (range.kind) {
    case AskRange::Kind::all: return tr("全部录音");
    case AskRange::Kind::last7: return tr("最近 7 天");
    case AskRange::Kind::last30: return tr("最近 30 天");
    case AskRange::Kind::series: return range.series;
    case AskRange::Kind::custom:
        // The dates appear on the chip only while the custom range is the chosen one, for example
        // "Mar 1–Mar 31"; otherwise the chip invites the user to pick them.
        return range_.kind == AskRange::Kind::custom ? dayLabel(customFrom_) + u'–' + dayLabel(customTo_)
                                                     : tr("自选日期…");
    }
    return {};
}

void AskAllPane::refreshChips()
{
    std::vector<AskRange> ranges{{AskRange::Kind::all, {}}, {AskRange::Kind::last7, {}}, {AskRange::Kind::last30, {}}};
    for (const QString& name : AskAllJobs::seriesNames(model_))
        ranges.push_back({AskRange::Kind::series, name});
    ranges.push_back({AskRange::Kind::custom, {}});
    std::vector<ScopeChips::Chip> chips;
    for (const AskRange& r : ranges) {
        // The custom chip is compared by kind alone, the others by the whole range, so that two
        // series are told apart by name. If the chosen series no longer has a chip, none is
        // selected.
        const bool selected = r.kind == AskRange::Kind::custom ? range_.kind == AskRange::Kind::custom : r == range_;
        chips.push_back({r, chipLabel(r), selected});
    }
    chips_.setChips(std::move(chips));
}

AskScope AskAllPane::scopeFor(const AskRange& range, const QDate& customFrom, const QDate& customTo,
                              const QDateTime& now)
{
    switch (range.kind) {
    case AskRange::Kind::all: return AskScope::all();
    case AskRange::Kind::last7: return AskScope::lastDays(7, now);
    case AskRange::Kind::last30: return AskScope::lastDays(30, now);
    case AskRange::Kind::custom: return AskScope::days(customFrom, customTo);
    case AskRange::Kind::series: return AskScope{std::nullopt, std::nullopt, range.series};
    }
    return AskScope::all();
}

AskRange AskAllPane::rangeFor(const AskScope& scope, const QDate& today)
{
    // The reverse of scopeFor(), used to find the chip for a stored scope. A series wins over any
    // dates in the scope, and a scope with an end date can only be custom.
    if (scope.isAll())
        return {AskRange::Kind::all, {}};
    if (scope.series)
        return {AskRange::Kind::series, *scope.series};
    if (scope.to || !scope.from)
        return {AskRange::Kind::custom, {}};
    // Whole days from the start to the beginning of today.
    const QDateTime start = scope.from->toLocalTime();
    // With today the 15th, a start on the 8th at 00:00 gives 7 days and the 7-day chip. A start on
    // the 8th at 09:00 gives 7 − 1 = 6 and counts as custom, while the 7th at 09:00 gives 8 − 1 =
    // 7 again.
    qint64 days = start.date().daysTo(today);
    if (start.time() > QTime(0, 0))
        --days;
    if (days == 7)
        return {AskRange::Kind::last7, {}};
    if (days == 30)
        return {AskRange::Kind::last30, {}};
    return {AskRange::Kind::custom, {}};
}

void AskAllPane::setRange(const AskRange& range)
{
    // Set before refreshChips(), which reads it for the selection and the custom label. The
    // recording count is not touched here; it follows in stateChanged() once the state reports the
    // new scope.
    range_ = range;
    refreshChips();
    if (state_)
        state_->setScope(scopeFor(range, customFrom_, customTo_, QDateTime::currentDateTime()));
}

void AskAllPane::chooseChip(int index)
{
    if (index < 0 || index >= int(chips_.chips().size()))
        return;
    // This has to be a copy: setRange() rebuilds the chips, and a reference into the old list
    // would dangle.
    const AskRange range = chips_.chips()[size_t(index)].range;
    if (range.kind == AskRange::Kind::custom)
        setPickingDates(true);
    else
        setRange(range);
}

void AskAllPane::applyCustomDates()
{
    // Changing the dates in the picker only updates the labels; the scope moves when they are
    // applied here.
    setRange({AskRange::Kind::custom, {}});
    setPickingDates(false);
}

void AskAllPane::refreshScopeCount()
{
    std::vector<AskScope::Item> items;
    items.reserve(model_.sessions().size());
    // Only recordings that are ready count here, so the number can be lower than sessionCount_,
    // which covers them all.
    for (const SessionMeta& m : model_.sessions())
        if (m.state == SessionMeta::State::ready)
            items.push_back({m.id, m.createdAt, m.series});
    const AskScope scope = state_ ? state_->scope() : AskScope::all();
    const int count = int(scope.filter(items).size());
    if (count == scopeCount_)
        return;
    scopeCount_ = count;
    emit changed();
}

QString AskAllPane::scopeCountText() const { return tr("这个范围里有 %n 条录音", nullptr, scopeCount_); }

void AskAllPane::setCustomFrom(const QDate& date)
{
    if (!date.isValid() || date == customFrom_)
        return;
    customFrom_ = date;
    // Keeps customFrom_ at or before customTo_: with an end on the 10th, a start moved to the 20th
    // takes the end along to the 20th. setCustomTo() keeps the same rule by holding the end at the
    // start.
    if (customTo_ < customFrom_)
        customTo_ = customFrom_;
    refreshChips();
    emit datesChanged();
}

void AskAllPane::setCustomTo(const QDate& date)
{
    if (!date.isValid())
        return;
    const QDate to = std::max(date, customFrom_);
    if (to == customTo_)
        return;
    customTo_ = to;
    refreshChips();
    emit datesChanged();
}

void AskAllPane::setPickingDates(bool open)
{
    if (open == pickingDates_)
        return;
    pickingDates_ = open;
    emit datesChanged();
}

bool AskAllPane::setCustomDate(bool from, const QString& text)
{
    // Expects year-month-day text. A day that does not exist, such as 31 February, gives an
    // invalid date, and false tells the caller that nothing was changed.
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return false;
    from ? setCustomFrom(date) : setCustomTo(date);
    emit datesChanged();  // a refused "to" shows the date it kept
    return true;
}

void AskAllPane::stepCustomDate(bool from, int days)
{
    // The setters apply their limits to the stepped date: stepping the end below the start leaves
    // it at the start, and stepping the start past the end pushes the end along.
    from ? setCustomFrom(customFrom_.addDays(days)) : setCustomTo(customTo_.addDays(days));
}

QString AskAllPane::dateText(const QDate& date) const { return date.toString(Qt::ISODate); }

QString AskAllPane::noteText() const
{
    // Until askAI() has answered, nothing is said, so the hint about a missing AI does not flash
    // up on a machine that has one.
    if (!ai_.known)
        return {};
    return ai_.available ? tr("范围选「全部录音」时，问题里说到的日期或系列（比如「上周那场」）会自动当作范围。")
                         : tr("还没有接 AI：现在只会列出找到的原话。打开设置 › AI 接口，下载本机 AI 或填上 API Key，"
                              "就能直接得到回答。");
}

// --- The answers ------------------------------------------------------------------------

QString AskAllPane::errorText() const
{
    // An error has three places: on the entry it belongs to, beside a failed question that has no
    // entry, or here. This one takes what the other two do not, including an error whose entry has
    // since been deleted.
    if (!state_ || state_->job() || !state_->error() || failedShown() || errorOnEntry())
        return {};
    return *state_->error();
}

bool AskAllPane::errorOnEntry() const
{
    if (!state_ || !state_->error() || !state_->errorOwner() || !state_->errorOwner()->entry)
        return false;
    const QDateTime at = *state_->errorOwner()->entry;
    // Entries are recognised by the time they were asked, here as well as in rowFor().
    return std::any_of(state_->entries().begin(), state_->entries().end(),
                       [&](const AskAllEntry& e) { return e.askedAt == at; });
}

bool AskAllPane::failedShown() const
{
    // An owner without an entry is a question that failed before it had one. While a job runs this
    // is false, so the old failure and its retry disappear.
    return state_ && !state_->job() && state_->error() && state_->errorOwner() && !state_->errorOwner()->entry;
}

QString AskAllPane::failedQuestion() const { return failedShown() ? state_->errorOwner()->question : QString(); }

QString AskAllPane::failedError() const { return failedShown() ? *state_->error() : QString(); }

void AskAllPane::retryFailed()
{
    if (failedShown())
        model_.askAll(state_->errorOwner()->question);
}

QString AskAllPane::jobHitsHeader() const
{
    return job_ ? tr("找到的原话（%1 段）").arg(job_->hits.size()) : QString();
}

bool AskAllPane::emptyHintShown() const { return !state_ || (state_->entries().empty() && !state_->job()); }

AskAllPane::RowText AskAllPane::rowText(const AskAllEntry& entry) const
{
    RowText t;
    t.entry = entry;
    t.recordings = recordingsRevision_;
    // The history keeps the label in the language it was asked in; the whole library's is
    // shown in the language of now.
    const bool wholeLibrary = entry.scope == u"全部录音"_s || entry.scope == u"All recordings"_s;
    QStringList meta{wholeLibrary ? askAllScopeLabel(AskScope::all()) : entry.scope, askedText(entry.askedAt)};
    if (entry.deepRead.value_or(false))
        meta.append(tr("已逐条细读"));
    t.meta = meta.join(u" · "_s);
    // The sources belong to the answer; an entry that only lists quotes shows none. Titles go
    // through the lookup, with the stored title handed along.
    if (!entry.answer.isEmpty())
        for (const AskSource& s : entry.sources)
            t.sources.append(QVariantMap{{u"id"_s, s.id}, {u"title"_s, lookup_.title(s.id, s.title)}});
    t.hitsHeader = tr("找到的原话（%1 段）").arg(entry.hits.size());
    // How many of the recordings the quotes come from still exist, as the deep read counts them.
    QSet<QString> present;
    for (const AskAllHit& h : entry.hits)
        if (lookup_.find(h.id))
            present.insert(h.id);
    // Each recording counts once however many quotes it has. Quotes from A, A, B and a deleted C
    // give 2, before the cap.
    t.deepCount = std::min(int(present.size()), AskAllJobs::deepReadLimit);
    t.deepButton = tr("逐条细读 %n 条录音", nullptr, t.deepCount);
    return t;
}

AskEntryRow AskAllPane::rowFor(const AskAllEntry& entry, QHash<qint64, RowText>& texts) const
{
    const qint64 key = entry.askedAt.toMSecsSinceEpoch();
    // The texts from the last build are reused while neither the entry nor the recordings have
    // changed, so toggling one row does not format all the others again.
    auto known = rowTexts_.constFind(key);
    const RowText t = known != rowTexts_.constEnd() && known->recordings == recordingsRevision_ && known->entry == entry
                          ? *known
                          : rowText(entry);
    texts.insert(key, t);
    AskEntryRow r;
    r.entry = entry;
    r.meta = t.meta;
    r.sources = t.sources;
    r.hitsHeader = t.hitsHeader;
    r.deepButton = t.deepButton;
    // An entry without an answer has nothing but its quotes to show, so they are open whatever
    // openHits_ says.
    r.hitsOpen = entry.answer.isEmpty() || openHits_.contains(key);
    const auto& deepJob = state_ ? state_->deepJob() : std::nullopt;
    if (deepJob && deepJob->entry == entry.askedAt)
        r.deepStatus = deepJob->status;
    if (state_ && state_->error() && state_->errorOwner() && state_->errorOwner()->entry == entry.askedAt)
        r.error = *state_->error();
    // Must follow the lookup of deepStatus above, which hides the button on the row being read. It
    // is also hidden when the entry was already read deeply, while a question is running and when
    // no AI is available.
    r.deepOffered = !entry.answer.isEmpty() && !entry.deepRead.value_or(false) && !r.deepStatus
                    && !(state_ && state_->job()) && ai_.available;
    // One deep read at a time: a running one disables the button on the other rows, though it may
    // still be shown there. It is also disabled when none of the quoted recordings exist any more.
    r.deepEnabled = t.deepCount > 0 && !deepJob;
    return r;
}

void AskAllPane::refreshRows()
{
    // Remembers which entries these rows were built from; stateChanged() compares it to see
    // whether they are out of date.
    rowsRevision_ = state_ ? state_->entriesRevision() : 0;
    static const std::vector<AskAllEntry> none;
    const std::vector<AskAllEntry>& entries = state_ ? state_->entries() : none;
    std::vector<AskEntryRow> rows;
    rows.reserve(entries.size());
    QHash<qint64, RowText> texts;
    texts.reserve(qsizetype(entries.size()));
    // Rows run in the reverse of the stored order, so a row number is not an index into entries();
    // entryAt() goes through history_ for that reason.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        rows.push_back(rowFor(*it, texts));
    // Replacing the whole map drops the texts of entries that are gone. rowFor() reads the old map
    // until here, so it cannot be cleared earlier.
    rowTexts_ = std::move(texts);
    history_.setRows(std::move(rows));
}

std::optional<AskAllEntry> AskAllPane::entryAt(int row) const
{
    const AskEntryRow* r = history_.row(row);
    // Gives a copy, so the entry stays valid when the rows are rebuilt while a dialog is open.
    return r ? std::optional(r->entry) : std::nullopt;
}

void AskAllPane::toggleHits(int row)
{
    const auto entry = entryAt(row);
    if (!entry || entry->answer.isEmpty())
        return;
    const qint64 key = entry->askedAt.toMSecsSinceEpoch();
    // remove() returns true if the key was there, so one call both tests and closes; otherwise the
    // row is opened.
    if (!openHits_.remove(key))
        openHits_.insert(key);
    refreshRows();
}

void AskAllPane::openHit(const QString& id, double start) { model_.openSession(id, start); }

void AskAllPane::openSource(const QString& id) { model_.openSession(id, 0); }

void AskAllPane::deleteEntry(int row)
{
    const auto entry = entryAt(row);
    if (!entry)
        return;
    // The dialog may be answered much later, so the callback holds a guarded model pointer and its
    // own copy of the entry, not the pane or a row number that may have moved. Answer 0 is the
    // first button, the one that deletes.
    QPointer<AppModel> model(&model_);
    confirm_(tr("删除这条问答？"), tr("问题和它的回答都会删掉，不能恢复。"), {tr("删除"), tr("取消")},
             [model, entry = *entry](int answer) {
                 if (answer == 0 && model)
                     model->deleteAskAllEntry(entry);
             });
}

void AskAllPane::clearHistory()
{
    QPointer<AppModel> model(&model_);
    confirm_(tr("清空所有问答记录？"), tr("所有问题和回答都会删掉，不能恢复。"), {tr("清空"), tr("取消")},
             [model](int answer) {
                 if (answer == 0 && model)
                     model->clearAskAll();
             });
}

AskAllPane::DeepReadQuestion AskAllPane::deepReadQuestion(int recordings, int calls) const
{
    DeepReadQuestion q;
    q.message = tr("把 %1 条录音从头读一遍？").arg(recordings);
    // Only the last part differs: a local AI costs time, a remote one may cost money. Both texts
    // name the number of calls.
    q.informative = ai_.local
                        ? tr("会把找到原话最多的几条录音整条读完，再重新回答，约 %1 次 AI 调用。用本机 AI 可能要几分钟。").arg(calls)
                        : tr("会把找到原话最多的几条录音整条读完，再重新回答，约 %1 次 AI 调用，会多花一些 AI 费用。").arg(calls);
    return q;
}

void AskAllPane::deepRead(int row)
{
    // planning_ holds back a second click while the first plan is still being worked out, which
    // would otherwise bring up two dialogs.
    if (const auto entry = entryAt(row); entry && !planning_)
        askDeepRead(*entry);
}

QCoro::Task<> AskAllPane::askDeepRead(AskAllEntry entry)
{
    // The question counts the calls from the transcripts, which are read off this thread.
    const QPointer<AskAllPane> self(this);
    QPointer<AppModel> model(&model_);
    // The entry is a parameter by value because the coroutine goes on after deepRead() has
    // returned and its local copy is gone.
    planning_ = true;
    auto planning = AskAllJobs::deepReadPlan(model, entry);
    const AskAllJobs::DeepReadPlan plan = co_await std::move(planning);
    // The pane may have been destroyed during the wait, so this test must come before planning_ or
    // confirm_ is touched.
    if (!self)
        co_return;
    planning_ = false;
    const DeepReadQuestion q = deepReadQuestion(int(plan.sources.size()), plan.calls);
    confirm_(q.message, q.informative, {tr("开始细读"), tr("取消")}, [model, entry](int answer) {
        if (answer == 0 && model)
            model->deepRead(entry);
    });
}

bool AskAllPane::openLink(const QString& link)
{
    // The result says whether the link was dealt with here: a citation opens its recording at the
    // cited second, and false leaves any other link to the caller.
    if (const auto citation = SeriesText::parseCitationLink(link)) {
        model_.openSession(citation->id, citation->seconds);
        return true;
    }
    const QUrl url(link.trimmed());
    if (url.scheme().isEmpty())
        return false;
    if (url.scheme() == u"kest-seek"_s)
        return true;  // a bare time names no recording here
    return false;
}

// --- Life on screen ---------------------------------------------------------------------

void AskAllPane::appear()
{
    onScreen_ = true;
    // The scope lives in the state and may have changed while the pane was hidden, so the chip is
    // worked out from it again, with today's date.
    if (state_)
        range_ = rangeFor(state_->scope(), QDate::currentDate());
    refreshChips();
    prepareIndex();
    pendingSeen_ = state_ ? state_->pending() : std::nullopt;
    takePending();
}

void AskAllPane::takePending()
{
    if (!state_ || !state_->pending())
        return;
    const QString text = *state_->pending();
    // Cleared before the state is, so a stateChanged() set off by setPending() finds both empty
    // and does not come back here. It also lets the same words be taken again when they are left a
    // second time.
    pendingSeen_.reset();
    state_->setPending(std::nullopt);
    // A question cannot start while another is running, so it goes into the box for the user to
    // send later, replacing what was typed there.
    if (!state_->job())
        model_.askAll(text);
    else
        setQuestion(text);
}
