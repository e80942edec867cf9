/*
 * Turns the app model's state into what the sidebar shows, and passes clicks back as a route, a
 * request to the model or a settings write. The model's signals and one settings key run
 * refresh(), which builds the rows afresh, stores them only when they differ and then announces
 * `changed`. The recorder and the update checker announce `changed` alone, so their news rebuilds
 * no rows. Only the query, the rows and the series are held here; the other getters compute their
 * value from the model or the settings at each read.
 */
#include "ui/main/SidebarModel.h"

#include "app/model/AppModel.h"
#include "ask/AskAllState.h"
#include "base/Background.h"
#include "base/Graphemes.h"
#include "base/KeyText.h"
#include "base/Settings.h"
#include "core/L10n.h"
#include "exchange/Exports.h"
#include "library/RecordingKind.h"
#include "library/SeriesGroups.h"
#include "library/SessionGroups.h"
#include "library/TranscriptTime.h"
#include "services/LatestRelease.h"
#include "services/Recorder.h"
#include "services/UpdateChecker.h"
#include "ui/kit/Theme.h"
#include "ui/main/SeriesMenuModel.h"

#include <QLocale>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString seriesOpenKey = u"sidebarSeriesOpen"_s;

// openPage takes four of these strings back, so a changed name has to change there too. The switch
// has no default, which lets the compiler point out a kind left out.
QString kindName(Route::Kind kind)
{
    switch (kind) {
    case Route::Kind::record: return u"record"_s;
    case Route::Kind::settings: return u"settings"_s;
    case Route::Kind::vocabulary: return u"vocabulary"_s;
    case Route::Kind::session: return u"session"_s;
    case Route::Kind::series: return u"series"_s;
    case Route::Kind::help: return u"help"_s;
    case Route::Kind::askAll: return u"askAll"_s;
    }
    return {};
}

// Narrows the range from both ends and cuts once. QString::trimmed() would take line breaks too.
// For space, tab, "ab", space the range goes from 0–5 to 2–4, which leaves "ab"; in a text of
// blanks the first loop uses up the range and the result is empty.
QString trimmedOfSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// The row's mark of the job that failed: each job its own, none for a note.
QString failureMark(const std::optional<AppModel::FailedJob>& job)
{
    if (!job)
        return {};
    switch (*job) {
    case AppModel::FailedJob::summary: return SidebarModel::tr("· 总结失败");
    case AppModel::FailedJob::proofreading: return SidebarModel::tr("· 校对失败");
    case AppModel::FailedJob::retranscription: return SidebarModel::tr("· 重新转写失败");
    }
    return {};
}

}  // namespace

// The model, the settings and the alert are kept as references, so they must outlive this object.
SidebarModel::SidebarModel(AppModel& model, Settings& settings, Alert& alert, QObject* parent)
    : QObject(parent), model_(model), settings_(settings), alert_(alert)
{
    // The model's own signals come once a value is in; the recorder announces before it stores.
    for (auto signal : {&AppModel::routeChanged, &AppModel::jobsChanged, &AppModel::vocabularyChanged})
        connect(&model_, signal, this, &SidebarModel::refresh);
    // The library's last part is in before its sessionsChanged (which shows the empty row when it is
    // empty): libraryLoadedChanged, which follows, would build the same thousand rows again.
    connect(&model_, &AppModel::sessionsChanged, this, &SidebarModel::refresh);
    connect(&model_, &AppModel::revisionChanged, this, &SidebarModel::refresh);
    connect(&model_, &AppModel::errorsChanged, this, &SidebarModel::refresh);
    // Queued, so the getters are read from the event loop, after the recorder has stored its
    // value; a direct connection would show the value before it.
    connect(&model_.recorder(), &Recorder::willChange, this, &SidebarModel::changed, Qt::QueuedConnection);
    connect(&model_.recorder(), &Recorder::phaseChanged, this, &SidebarModel::changed);
    // Catches the change whoever wrote the setting; other keys leave the rows alone.
    connect(&settings_.changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == seriesOpenKey)
            refresh();
    });
    if (UpdateChecker* updates = model_.services().updates)
        connect(updates, &UpdateChecker::availableChanged, this, &SidebarModel::changed);
    // The signals tell only of later changes, so what the model already holds is read once here.
    refresh();
}

// `changed` goes out even when the rows stay the same, because the query, the route and the
// vocabulary count are announced by it and are not all visible in the rows.
void SidebarModel::refresh()
{
    QVariantList rows;
    // Built even when the section is closed or a search hides it, so series() stays complete while
    // the list shows none of it.
    QVariantList series = buildSeries();
    // The series section comes before the recordings, where it is found without going
    // past the whole library; a search lists its results alone.
    if (hasSeries() && !isSearching()) {
        rows.append(QVariantMap{{u"kind"_s, u"seriesHeader"_s}, {u"open"_s, seriesOpen()}});
        if (seriesOpen())
            for (const QVariant& s : series) {
                // A copy of the map: `kind` goes into the list's row and stays out of the entries
                // that series() returns.
                QVariantMap row = s.toMap();
                row.insert(u"kind"_s, u"series"_s);
                rows.append(row);
            }
    }
    rows.append(buildRows());
    // Asks about the library, not about the rows: a search without results has its label but no
    // empty row, unless the library itself is empty.
    if (isEmpty())
        rows.append(QVariantMap{{u"kind"_s, u"empty"_s}});
    // The series are compared on their own, since a change in a closed section does not show in
    // the rows. Both values are stored before the signal, so its listeners read the new ones.
    if (rows != rows_.rows() || series != series_) {
        rows_.set(rows);
        series_ = std::move(series);
        emit rowsChanged();
    }
    emit changed();
}

// Compares the text as typed, so a space added at the end still refreshes although searchTerm()
// stays the same.
void SidebarModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    refresh();
}

QString SidebarModel::searchTerm() const { return trimmedOfSpaces(query_); }

// Counts after trimming: "a" with a space behind it is one character and gives an empty question,
// "ab" gives "ab".
QString SidebarModel::askQuestion() const
{
    const QString term = searchTerm();
    return Graphemes::count(term) >= 2 ? term : QString();
}

QString SidebarModel::dayText(const QDateTime& date)
{
    // Made once: a locale looked up by name was most of each row's date line, a thousand rows at a start.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The day is taken in local time. A recording made on March 5 at 23:30 UTC is listed under
    // March 6 where the clock is eight hours ahead.
    const QDate day = date.toLocalTime().date();
    return L10n::isEnglish() ? english.toString(day, u"MMM d"_s) : chinese.toString(day, u"M月d日"_s);
}

// The first match wins, so a recording still in the recording state shows that mark whatever its
// flags say. A flag that was never set counts as false.
QString SidebarModel::stateMark(const SessionMeta& meta)
{
    if (meta.state == SessionMeta::State::recording)
        return tr("· 未完成");
    if (meta.awaitingKeep.value_or(false))
        return tr("· 待确认");
    if (meta.needsTranscript.value_or(false))
        return tr("· 待转文字");
    return {};
}

QString SidebarModel::metaLine(const SessionMeta& meta)
{
    return dayText(meta.createdAt) + u" · "_s + Transcript::clock(meta.duration);
}

QVariantMap SidebarModel::sessionRow(const SessionMeta& meta, const std::optional<QString>& snippet,
                                     bool withSummary) const
{
    // May be the end iterator when the recording has no job, so `status` is read only after that
    // check below.
    const auto job = model_.jobs().constFind(meta.id);
    QVariantMap row{
        {u"kind"_s, u"session"_s},
        {u"id"_s, meta.id},
        {u"title"_s, meta.title},
        {u"metaLine"_s, metaLine(meta)},
        {u"inPerson"_s, meta.kind == RecordingKind::inPerson},
        {u"stateMark"_s, stateMark(meta)},
        {u"failed"_s, failureMark(model_.failedJob(meta.id))},
        {u"status"_s, job == model_.jobs().constEnd() ? QString() : job->status},
        {u"snippet"_s, snippet.value_or(QString())},
        {u"summary"_s, withSummary ? const_cast<AppModel&>(model_).oneLiner(meta.id).value_or(QString()) : QString()},
        {u"selected"_s, model_.openSessionID() == meta.id},
        {u"series"_s, meta.series.value_or(QString())},
    };
    return row;
}

// The search gets the query as typed, but the trimmed term decides whether there is a search: a
// query of spaces alone shows the day groups.
QVariantList SidebarModel::buildRows() const
{
    QVariantList out;
    const auto label = [&out](const QString& text) { out.append(QVariantMap{{u"kind"_s, u"label"_s}, {u"text"_s, text}}); };
    if (isSearching()) {
        const auto results = const_cast<AppModel&>(model_).search(query_);
        label(results.empty() ? tr("没有找到") : tr("找到 %1 条").arg(results.size()));
        for (const AppModel::SearchResult& result : results)
            out.append(sessionRow(result.meta, result.snippet, false));
        return out;
    }
    for (const SessionGroups::Group& group : SessionGroups::groups(model_.sessions())) {
        label(group.title);
        for (const SessionMeta& meta : group.sessions)
            out.append(sessionRow(meta, std::nullopt, true));
    }
    return out;
}

// Not while the library is still being read: its first rows may be on their way.
bool SidebarModel::isEmpty() const { return model_.libraryLoaded() && model_.sessions().empty(); }

bool SidebarModel::hasSeries() const { return !SeriesGroups::groups(model_.sessions()).empty(); }

bool SidebarModel::seriesOpen() const { return settings_.boolValue(seriesOpenKey, true); }

// `selected` depends on the open route, which is why a change of route has to run refresh() and
// not only announce `changed`.
QVariantList SidebarModel::buildSeries() const
{
    QVariantList out;
    for (const SeriesGroups::Group& group : SeriesGroups::groups(model_.sessions()))
        out.append(QVariantMap{{u"name"_s, group.name},
                               {u"count"_s, qsizetype(group.sessions.size())},
                               {u"selected"_s, model_.route() == Route::series(group.name)},
                               {u"color"_s, Theme::seriesColor(group.name)}});
    return out;
}

bool SidebarModel::recording() const { return model_.recorder().isRecording(); }

QString SidebarModel::elapsed() const { return Transcript::clock(model_.recorder().elapsed()); }

QString SidebarModel::recordingTitle() const { return model_.recorder().paused() ? tr("已暂停") : tr("录制中"); }

bool SidebarModel::showsRecordingCard() const { return recording() && model_.route().kind() != Route::Kind::record; }

// Without a current recording the line ends after the separator.
QString SidebarModel::recordingCardLine() const
{
    const auto current = model_.recorder().current();
    return elapsed() + u" · "_s + (current ? RecordingKinds::label(current->kind) : QString());
}

QString SidebarModel::route() const { return kindName(model_.route().kind()); }

QString SidebarModel::vocabularyCount() const
{
    const auto count = model_.vocabulary().size();
    return count > 0 ? QString::number(count) : QString();
}

// No update checker and no release on offer both give the empty map.
QVariantMap SidebarModel::update() const
{
    UpdateChecker* updates = model_.services().updates;
    if (!updates || !updates->available())
        return {};
    const LatestRelease release = *updates->available();
    return {{u"version"_s, release.version}, {u"title"_s, release.title.value_or(QString())}};
}

QString SidebarModel::newRecordingKey() { return KeyText::chord(Qt::ControlModifier, u"N"_s); }

QString SidebarModel::searchKey() { return KeyText::chord(Qt::ControlModifier, u"K"_s); }

// Returns a copy, which writeDrag can go on using after its wait, when the model's list may have
// changed.
std::optional<SessionMeta> SidebarModel::listed(const QString& id) const
{
    for (const SessionMeta& meta : model_.sessions())
        if (meta.id == id)
            return meta;
    return std::nullopt;
}

void SidebarModel::openRecord() { model_.setRoute(Route::record()); }

void SidebarModel::openSession(const QString& id) { model_.setRoute(Route::session(id)); }

// The find request is set before the route moves, so whatever reacts to the new route finds it
// waiting.
void SidebarModel::openResult(const QString& id)
{
    model_.setPendingFind(AppModel::FindRequest{id, searchTerm()});
    model_.setRoute(Route::session(id));
}

// The question is computed from the query, so it is taken before the query is cleared. Clearing
// comes last and brings the day groups back.
void SidebarModel::askAI()
{
    const QString question = askQuestion();
    if (question.isEmpty())
        return;
    if (const auto& state = model_.askAllState())
        state->setPending(question);
    model_.setRoute(Route::askAll());
    setQuery({});
}

void SidebarModel::openSeries(const QString& name) { model_.setRoute(Route::series(name)); }

// An unknown name does nothing. Recordings and series need an id or a name and have their own
// calls.
void SidebarModel::openPage(const QString& page)
{
    if (page == u"askAll"_s)
        model_.setRoute(Route::askAll());
    else if (page == u"vocabulary"_s)
        model_.setRoute(Route::vocabulary());
    else if (page == u"settings"_s)
        model_.setRoute(Route::settings());
    else if (page == u"help"_s)
        model_.setRoute(Route::help());
}

// Writes the setting only; the rows follow when the settings announce the key.
void SidebarModel::toggleSeries() { settings_.set(seriesOpenKey, !seriesOpen()); }

void SidebarModel::reveal(const QString& id) { model_.revealInFinder(id); }

// An id that has left the list is ignored. The recording is only marked here, not deleted.
void SidebarModel::requestDelete(const QString& id)
{
    if (const auto meta = listed(id))
        model_.setPendingDelete(meta);
}

QVariantMap SidebarModel::seriesMenu(const QString& id) const
{
    const auto meta = listed(id);
    if (!meta)
        return {};
    QVariantList items;
    for (const SeriesMenuModel::Item& item : SeriesMenuModel::items(model_, *meta))
        items.append(QVariantMap{{u"title"_s, item.title}, {u"name"_s, item.name}});
    return {{u"label"_s, SeriesMenuModel::label(*meta)},
            {u"items"_s, items},
            {u"canRemove"_s, SeriesMenuModel::canRemove(*meta)}};
}

void SidebarModel::chooseSeries(const QString& id, const QString& name) { model_.setSeries(name, id); }

void SidebarModel::newSeries(const QString& id) { SeriesMenuModel::newSeries(model_, alert_, id); }

void SidebarModel::removeFromSeries(const QString& id) { model_.setSeries(std::nullopt, id); }

// The task is not kept: the coroutine runs on by itself and answers through `dragReady`.
void SidebarModel::prepareDrag(const QString& id) { writeDrag(id); }

// The id is taken by value because the coroutine outlives the call, and a reference could dangle
// after the wait. The note's text is read before the wait, on the caller's thread.
QCoro::Task<> SidebarModel::writeDrag(QString id)
{
    // The sidebar may be destroyed while the file is being written, so no member may be used after
    // the wait without checking this pointer.
    const QPointer<SidebarModel> self(this);
    const auto meta = listed(id);
    const auto text = meta ? Exports::noteText(model_, id) : std::nullopt;
    std::optional<QString> file;
    if (text) {
        // The lambda owns its text and title, so the other thread shares nothing with the model.
        // There is a text only when there is a `meta`, so its title can be read here.
        auto writing = inBackground([text = *text, title = meta->title] {
            return Exports::writeDragFile(text, title, Exports::dragFolder());
        });
        file = co_await std::move(writing);
    }
    // An unlisted id, a missing text and a failed write all end in an empty address. In the first
    // two cases nothing is awaited, so the signal comes before prepareDrag returns.
    if (self)
        emit dragReady(id, file ? QUrl::fromLocalFile(*file) : QUrl());
}

// The card is not touched here: update() reads the checker again once availableChanged arrives.
void SidebarModel::dismissUpdate()
{
    if (UpdateChecker* updates = model_.services().updates)
        updates->dismiss();
}

void SidebarModel::openDownloadPage()
{
    if (UpdateChecker* updates = model_.services().updates)
        updates->openDownloadPage();
}

void SidebarModel::openChangelog()
{
    if (UpdateChecker* updates = model_.services().updates)
        updates->openReleaseNotes();
}
