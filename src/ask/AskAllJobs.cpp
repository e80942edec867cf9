/*
 * Answers questions over the whole library and keeps the index they are searched in. askAll() sets
 * a job and starts runQuestion(), which awaits runAskAll(): the index is refreshed, the model
 * interprets the question, passages are ranked off the main thread, and the answer is streamed,
 * linked and saved. The shared AskAllState carries the job, cache, counts, history and error
 * between these steps. Concurrent index refreshes join into one, and the stored index is written
 * behind them. Coroutines hold the model as a QPointer and test it again after waiting.
 */
#include "ask/AskAllJobs.h"

#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "ai/ModelSpec.h"
#include "ai/OnDeviceRuntime.h"
#include "app/model/AppModel.h"
#include "ask/AskAllCitations.h"
#include "ask/AskAllError.h"
#include "ask/AskAllPrompts.h"
#include "ask/AskAllRetrieval.h"
#include "ask/AskJobs.h"
#include "ask/AskStore.h"
#include "base/Background.h"
#include "search/SearchIndex.h"
#include "core/AppLog.h"
#include "core/L10n.h"
#include "library/SeriesGroups.h"
#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "summary/SummaryPlan.h"
#include "vocabulary/ReplacementRules.h"

#include <QDateTime>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<AskAllState> stateOf(AppModel& model) { return model.askAllState(); }

// The recordings that have an index in memory, newest first.
std::vector<SessionMeta> indexedRecordings(const AppModel& model, const AskCache& cache)
{
    std::vector<SessionMeta> out;
    for (const SessionMeta& m : model.sessions())
        if (cache.contains(m.id))
            out.push_back(m);
    return out;
}

// The two detectors are alternatives, not a chain: when the speech service has one and it finds no
// language, the interface language decides at once.
WriteLanguage answerLanguage(AppModel& model, const QString& question)
{
    const LanguageDetector detector = model.services().speech->detector();
    const LanguageDetection found = detector ? detector(question) : WriteLanguages::detect(question);
    if (found.language)
        return *found.language;
    return L10n::isEnglish() ? WriteLanguage::en : WriteLanguage::zh;
}

// A prompt together with what is needed to link its answer. The source at position 0 is label R1,
// and `lines` holds the excerpt lines shown for each recording, against which cited times are
// checked. An overview leaves `lines` empty, so its citations link to the start of a recording.
struct Answer {
    QString prompt;
    std::vector<AskSource> sources;
    AskAll::LineMap lines;
};

// Builds the prompt from stored summaries and passes over sources that have none. `pairs` is what
// both the prompt and the returned sources are made from.
Answer overviewAnswer(AppModel& model, const AskUnderstanding& understanding, const std::vector<AskEntry>& earlier,
                      WriteLanguage language, qint64 budget, const std::vector<AskSource>& sources)
{
    const bool english = WriteLanguages::isNonChinese(language);
    std::vector<std::pair<AskSource, QString>> pairs;
    for (const AskSource& s : sources)
        if (const auto summary = model.store().summary(s.id))
            pairs.emplace_back(s, *summary);
    if (pairs.empty())
        return {};
    const auto build = [&] {
        std::vector<std::pair<QString, QString>> summaries;
        for (size_t n = 0; n < pairs.size(); ++n)
            summaries.emplace_back(AskAll::header(int(n + 1), pairs[n].first, english), pairs[n].second.left(6000));
        // The whole question stays in the prompt: it is the restated one, never cut.
        return AskAll::overviewPrompt(understanding.question, summaries, earlier, language);
    };
    QString prompt = build();
    // Gives up whole recordings from the end until the prompt fits or one is left, and builds the
    // text anew each time.
    while (SummaryPlan::estimateTokens(prompt) > budget && pairs.size() > 1) {
        pairs.pop_back();
        prompt = build();
    }
    // One summary still too long: it is the summary that is cut, so the question and
    // the closing note stay whole.
    if (SummaryPlan::estimateTokens(prompt) > budget) {
        const qsizetype over = prompt.size() - qsizetype(std::max<qint64>(budget, 0));
        QString& summary = pairs.front().second;
        // build() shows at most 6000 characters of a summary, so the cut starts from that length
        // and not from the stored one. With a prompt of 9000 characters, a budget of 7000 and a
        // summary of 8000, `over` is 2000 and the summary is cut to 4000.
        summary = summary.left(std::max<qsizetype>(std::min<qsizetype>(summary.size(), 6000) - over, 0));
        prompt = build();
    }
    Answer out{prompt, {}, {}};
    // Taken from the pairs that remain, so the numbers in the prompt and the positions in the
    // source list agree.
    for (const auto& [s, summary] : pairs)
        out.sources.push_back(s);
    return out;
}

// Builds the prompt from the selected passages. `selection` is a copy because passages are dropped
// from its end to fit the budget. Each build() works out the sources again, since losing a passage
// can remove a recording and change the labels of the others.
Answer excerptAnswer(const AskUnderstanding& understanding, const std::vector<AskEntry>& earlier,
                     WriteLanguage language, qint64 budget, std::vector<int> selection, const std::vector<AskDoc>& docs,
                     const QHash<QString, SessionMeta>& metas, const AskCache& snapshot)
{
    const bool english = WriteLanguages::isNonChinese(language);
    const auto passagesOf = [&](const QString& id) -> std::vector<AskPassage> {
        const auto entry = snapshot.constFind(id);
        return entry == snapshot.constEnd() ? std::vector<AskPassage>{} : entry->passages.toVector();
    };
    Answer out;
    const auto build = [&] {
        out.sources = AskAll::sources(selection, docs, metas);
        std::vector<AskAll::Pick> picks;
        for (const int d : selection)
            picks.emplace_back(docs[size_t(d)].recording, docs[size_t(d)].passage);
        QStringList order;
        for (const AskSource& s : out.sources)
            order.append(s.id);
        const std::vector<AskExcerpt> excerpts = AskAll::excerpts(picks, order, passagesOf);
        // Cleared on each build, or times could be matched to lines that are no longer in the
        // prompt and kept lines would be added twice.
        out.lines.clear();
        for (const AskExcerpt& e : excerpts) {
            auto& lines = out.lines[e.recording];
            lines.insert(lines.end(), e.lines.begin(), e.lines.end());
        }
        out.prompt = AskAll::excerptPrompt(understanding.question, AskAll::excerptText(out.sources, excerpts, english),
                                           earlier, language);
    };
    build();
    while (SummaryPlan::estimateTokens(out.prompt) > budget && selection.size() > 1) {
        selection.pop_back();
        build();
    }
    if (SummaryPlan::estimateTokens(out.prompt) > budget) {
        // A single selected passage can still give too long a prompt; then the middle is cut and
        // the last 600 characters are kept. A budget of 4000 keeps the first 3400 and the last
        // 600, and one of 600 or less keeps the end alone.
        const qsizetype head = qsizetype(std::max<qint64>(budget - 600, 0));
        out.prompt = out.prompt.left(head) + u"\n…\n"_s + out.prompt.right(600);
    }
    return out;
}

// Adds newly made counts to the state and then prunes it. Called with an empty cache it only
// prunes, as writeAskStore() does after entries have switched to the new file.
void keepCounts(AskAllState& state, const AskAll::CountCache& counted)
{
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        state.counts.insert(it.key(), it.value());
    // Counts are kept only for passages held in memory and current; the others are
    // let go of off this thread.
    std::vector<std::shared_ptr<const AskAll::DocCounts>> dropped;
    for (auto it = state.counts.begin(); it != state.counts.end();) {
        const auto entry = state.cache.constFind(it.key());
        // The fingerprint rejects counts made from an earlier state of the same recording, which
        // would otherwise distort the ranking.
        const bool keep = entry != state.cache.cend() && !entry->passages.index()
                          && entry->fingerprint == (*it)->fingerprint;
        if (!keep)
            dropped.push_back(*it);
        it = keep ? std::next(it) : state.counts.erase(it);
    }
    if (!dropped.empty())
        releaseInBackground(std::move(dropped));
}

// Writes the stored ask index anew from the cache, behind the questions: one write at
// a time, and another after it when the cache changed meanwhile. The entries then
// read their passages and counts from the new file.
QCoro::Task<> writeAskStore(QPointer<AppModel> model, std::shared_ptr<AskAllState> state)
{
    if (state->storeWriting) {
        // Leaves a mark for the running loop and returns. Three calls during one write lead to one
        // more write, not three.
        state->storeStale = true;
        co_return;
    }
    state->storeWriting = true;
    do {
        state->storeStale = false;
        if (!model)
            break;
        const QString path = AskStore::path(model->dataRoot());
        std::vector<AskStore::Written> list;
        std::vector<std::shared_ptr<const AskAll::DocCounts>> counts;  // kept alive for the write
        for (auto it = state->cache.cbegin(); it != state->cache.cend(); ++it) {
            const auto c = state->counts.value(it.key());
            if (c)
                counts.push_back(c);
            list.push_back({it.key(), model->store().folder(it.key()), it.value(), c ? &c->counts : nullptr,
                            ModelSpec::embedding().fileName});
        }
        // The work owns its list, since the cache may change on the main thread while the file is
        // being written.
        auto writing = inBackground([path, list = std::move(list), counts] {
            return AskStore::write(path, list) ? AskStore::open(path) : std::shared_ptr<const SearchIndex>();
        });
        const std::shared_ptr<const SearchIndex> written = co_await std::move(writing);
        // A null index stands for a failed write or a failed open. The entries then go on reading
        // from what they have.
        if (!model || !written)
            break;
        // What the entries read before (parts, the last file, held passages) is unmapped
        // or freed off this thread.
        std::vector<AskPassages> before;
        std::shared_ptr<const SearchIndex> last = std::exchange(state->askStore, written);
        for (size_t r = 0; r < written->recordCount(); ++r) {
            // An entry may have been replaced or erased while the write ran. Only one whose
            // fingerprint and passage count match the written record switches to the file; the
            // others keep their own passages.
            const auto entry = state->cache.find(written->key(r));
            if (entry != state->cache.end() && entry->fingerprint == QString::fromLatin1(written->stamp(r))
                && entry->passages.size() == written->docCount(r))
                before.push_back(std::exchange(entry->passages, AskPassages(written, r)));
        }
        releaseInBackground(std::make_pair(std::move(before), std::move(last)));
        keepCounts(*state, {});
    } while (state->storeStale);
    // The breaks lead here as well, so a failed write does not block later ones.
    state->storeWriting = false;
}

// The question from its call to its end: the job is cleared, and a failure other
// than a cancellation leaves its text.
QCoro::Task<> runQuestion(QPointer<AppModel> model, std::shared_ptr<AskAllState> state, QString question)
{
    std::optional<QString> failure;
    try {
        auto run = AskAllJobs::runAskAll(model, question);
        co_await std::move(run);
    } catch (const AskAllError& e) {
        failure = e.errorDescription();
    } catch (const AcquireCancelled&) {
    } catch (...) {
        failure = AppModel::aiErrorText(std::current_exception());
    }
    // The error is set before the job is cleared, so code that waits for the job to end, as the
    // batch check does, finds the error in place.
    if (failure)
        state->setError(failure, AskAllState::ErrorOwner{question, std::nullopt});
    state->setJob(std::nullopt);
}

}  // namespace

QString AskAllJobs::gatheringText() { return tr("正在整理录音…"); }
QString AskAllJobs::understandingText() { return tr("正在理解问题…"); }
QString AskAllJobs::searchingText() { return tr("正在查找相关原话…"); }
QString AskAllJobs::answeringText() { return tr("正在回答…"); }

// --- Index ------------------------------------------------------------------------------

bool AskAllJobs::canUseSearchVectors(AppModel& model)
{
    // Vectors need a model that reports itself ready, no recording in progress and, after a
    // failure, a pause of vectorPauseSeconds, which keeps a failing embedder from being tried
    // again at each question. A state without a searchModelReady callback counts as not ready.
    const auto state = stateOf(model);
    if (!state || !state->searchModelReady || !state->searchModelReady())
        return false;
    if (model.recorder().isRecording())
        return false;
    if (!state->vectorFailedAt)
        return true;
    return double(state->vectorFailedAt->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0 >= vectorPauseSeconds;
}

// Lets one refresh run at a time. The first caller puts a TaskJoin in the state; callers that come
// meanwhile wait for it and return without a refresh of their own. A failed refresh is logged and
// not passed on, so a question goes on with the index as it stands.
QCoro::Task<> AskAllJobs::prepareAskIndex(QPointer<AppModel> model)
{
    if (!model)
        co_return;
    const auto state = stateOf(*model);
    if (!state)
        co_return;
    if (state->indexTask) {
        auto waiting = TaskJoin::wait(state->indexTask);
        co_await std::move(waiting);
        co_return;
    }
    const auto join = std::make_shared<TaskJoin>();
    state->indexTask = join;
    try {
        auto run = refreshAskIndex(model);
        co_await std::move(run);
    } catch (...) {
        // The index stays as far as it got; the waiters and the next run must not hang on this one.
        AppLog::error(u"ask all: preparing the index failed: "_s + AppModel::aiErrorText(std::current_exception()));
    }
    // The slot is emptied before the waiters are released, so one that asks again at once starts a
    // new refresh and does not join the finished one.
    if (state->indexTask == join)
        state->indexTask.reset();
    join->finish();
}

// Works in two stages: first the passages are brought up to date, then missing vectors are
// computed. The second stage is skipped when vectors cannot be used now, and keyword search does
// not need it.
QCoro::Task<> AskAllJobs::refreshAskIndex(QPointer<AppModel> model)
{
    if (!model)
        co_return;
    const auto state = stateOf(*model);
    if (!state)
        co_return;
    // What the library lists; everything read from disk is read off this thread, and
    // a recording whose transcript files, rules and title are as before is not read at all.
    std::vector<AskIndexRefresh::Source> sources;
    for (const SessionMeta& m : model->sessions())
        if (m.state != SessionMeta::State::recording)
            sources.push_back({m.id, m.title, model->store().folder(m.id)});
    // Decided before the wait below. A recording that starts later is noticed by the callback
    // given to addVectors().
    const bool wanted = canUseSearchVectors(*model);
    const QString vectorModel = ModelSpec::embedding().fileName;
    // Filled until a refresh has opened the stored index; later refreshes pass an empty path and
    // the index held in the state.
    const QString storePath = state->storeOpened ? QString() : AskStore::path(model->dataRoot());
    const QString partFolder = QFileInfo(AskStore::path(model->dataRoot())).path();
    // Everything is captured by value, so the state can change on the main thread during the work.
    // The results are merged into the live cache further down.
    auto preparing = inBackground([sources, snapshot = state->cache, store = state->askStore, storePath, partFolder,
                                   library = model->store(), rules = model->replacementRules(), vectorModel] {
        return AskIndexRefresh::prepare(sources, snapshot, store, storePath, library, rules, vectorModel, partFolder);
    });
    AskIndexRefresh::Prepared prepared = co_await std::move(preparing);
    if (!model)
        co_return;
    if (!state->storeOpened) {
        // Records the attempt, not its success: when prepared.store is null, later refreshes do
        // not look for the file again.
        state->storeOpened = true;
        state->askStore = prepared.store;
    }
    // The stored index is written again when it lacks something: an entry not taken from
    // it, or a recording it holds that is gone.
    bool changed = prepared.storeHasOthers || prepared.read > 0;
    std::vector<AskCached> replaced;  // let go of off this thread
    for (auto it = prepared.entries.begin(); it != prepared.entries.end(); ++it) {
        if (const auto old = state->cache.find(it.key()); old != state->cache.end())
            replaced.push_back(std::exchange(*old, std::move(it.value())));
        else
            state->cache.insert(it.key(), std::move(it.value()));
    }
    for (auto it = state->cache.begin(); it != state->cache.end();) {
        if (prepared.listed.contains(it.key())) {
            ++it;
        } else {
            replaced.push_back(*it);
            it = state->cache.erase(it);
            changed = true;
        }
    }
    if (!replaced.empty())
        releaseInBackground(std::move(replaced));
    AskAll::CountCache counted;
    // Each set of counts is tagged with the fingerprint now in the cache, so the entries have to
    // be merged before this loop. keepCounts() compares that tag.
    for (auto it = prepared.counts.begin(); it != prepared.counts.end(); ++it)
        counted.insert(it.key(), std::make_shared<const AskAll::DocCounts>(AskAll::DocCounts{
                                     state->cache.value(it.key()).fingerprint, std::move(it.value())}));
    keepCounts(*state, counted);
    if (changed)
        writeAskStore(model, state);
    if (!wanted)
        co_return;

    std::vector<AskIndexRefresh::Recording> recordings;
    for (const AskIndexRefresh::Source& s : sources)
        recordings.push_back({s.id, s.title, s.folder, {}});
    std::vector<AskIndexRefresh::Recording> needing;
    for (const AskIndexRefresh::Recording& r : recordings) {
        const auto entry = state->cache.constFind(r.id);
        // An entry without passages has nothing to embed; without this test it would be picked
        // again at each refresh.
        if (entry != state->cache.constEnd() && !entry->vectors && !entry->passages.empty())
            needing.push_back(r);
    }
    if (needing.empty())
        co_return;
    const int total = int(needing.size());
    AppLog::info(u"ask all: computing vectors for %1 recordings"_s.arg(total));
    state->setIndexing(AskAllState::Progress{0, total});
    std::vector<QString> ids;
    for (const auto& r : needing)
        ids.push_back(r.id);
    // Tells after a failure whether something was gained: if 3 of 5 recordings got vectors before
    // the error, the index is still written again.
    const auto anyStored = std::make_shared<bool>(false);
    try {
        // Fills the live cache through a pointer, which this coroutine's hold on the state keeps
        // valid. The callbacks read the present state and not the lists made above: the first
        // turns false once the model is gone or a recording starts, and the last gives a
        // recording's current title, or nothing when it is no longer listed.
        auto vectors = AskIndexRefresh::addVectors(
            &state->cache, needing, state->embedder(), vectorModel,
            [model] { return model && !model->recorder().isRecording(); },
            [state, total, anyStored](size_t position) {
                *anyStored = true;
                state->setIndexing(AskAllState::Progress{int(position) + 1, total});
            },
            [model](const QString& id) -> std::optional<QString> {
                if (model)
                    for (const SessionMeta& m : model->sessions())
                        if (m.id == id)
                            return m.title;
                return std::nullopt;
            });
        co_await std::move(vectors);
    } catch (...) {
        // Which recording failed: the first one still without vectors.
        QString failed;
        for (const QString& id : ids)
            if (const auto e = state->cache.constFind(id); e != state->cache.constEnd() && !e->vectors) {
                failed = id;
                break;
            }
        AppLog::error(u"ask all: vectors for %1 failed: %2"_s.arg(failed, AppModel::aiErrorText(std::current_exception())));
        // Starts the pause that canUseSearchVectors() measures.
        state->vectorFailedAt = QDateTime::currentDateTimeUtc();
    }
    state->setIndexing(std::nullopt);
    if (*anyStored && model)
        writeAskStore(model, state);  // the stored index learns which vectors files hold vectors
}

// --- The question -----------------------------------------------------------------------

QStringList AskAllJobs::seriesNames(const AppModel& model)
{
    QStringList names;
    for (const SeriesGroups::Group& g : SeriesGroups::groups(model.sessions()))
        names.append(g.name);
    return names;
}

// A blank question, or one asked while another is running, is dropped without a message. The job
// is set before the coroutine starts, so it also serves as the lock against a second question. The
// task is not kept; it runs on by itself.
void AskAllJobs::askAll(AppModel& model, const QString& raw)
{
    const auto state = stateOf(model);
    const QString question = raw.trimmed();
    if (!state || question.isEmpty() || state->job())
        return;
    state->setError(std::nullopt);
    state->setJob(AskAllState::Job{question, gatheringText(), {}, {}, {}});
    runQuestion(&model, state, question);
}

// Takes one question from the index refresh to the saved entry. Failures while interpreting the
// question or embedding it are caught here and only make the search plainer; a failure of the
// answer stream goes up to runQuestion(), which shows it.
QCoro::Task<> AskAllJobs::runAskAll(QPointer<AppModel> model, QString question)
{
    auto preparing = prepareAskIndex(model);
    co_await std::move(preparing);
    if (!model)
        co_return;
    const auto state = stateOf(*model);

    auto making = model->makeClientAsync(std::nullopt);
    const AppModel::ClientChoice choice = co_await std::move(making);
    if (!model)
        co_return;
    // Having no client does not end the question: the search still runs and its hits are saved
    // without an answer.
    const std::optional<LLMClient> client = choice.client;
    // The built-in model waits while a recording runs: say so now rather than wait.
    if (client)
        if (const auto held = AskJobs::heldBack(*model, *client)) {
            // Returns normally afterwards, so runQuestion() has no failure of its own and this
            // error is not overwritten.
            state->setError(held, AskAllState::ErrorOwner{question, std::nullopt});
            co_return;
        }

    std::vector<AskEntry> earlier;
    for (const AskAllEntry& e : state->entries())
        earlier.push_back(e.asAskEntry());
    const QStringList series = seriesNames(*model);

    // The fallback reading is the question as typed with the other fields empty. It stands when
    // there is no client or when the request fails.
    AskUnderstanding understanding{question, {}, std::nullopt, std::nullopt, std::nullopt, false};
    if (client) {
        state->updateJob([](AskAllState::Job& j) { j.status = understandingText(); });
        const QString prompt = AskAll::understandingPrompt(question, earlier, QDateTime::currentDateTime(), series);
        try {
            auto asking = client->complete(QString(), prompt, false);
            const QString reply = co_await std::move(asking);
            understanding = AskAll::parseUnderstanding(reply, question, series);
        } catch (...) {
            // The question is searched as typed.
        }
        if (!model)
            co_return;
    }

    // The scope, the docs and the rankings read one snapshot of the index; the ranking
    // itself runs off this thread.
    // Let go of off this thread: the snapshot may be the last to hold files the index has
    // since replaced.
    const LetGoInBackground<AskCache> held(state->cache);
    // Refers into `held`, which lives as long as this coroutine, so index changes during the waits
    // below do not alter what this question sees.
    const AskCache& snapshot = held.value;
    std::vector<SessionMeta> indexed = indexedRecordings(*model, snapshot);
    const AskAll::ResolvedScope scope = AskAll::resolveScope(state->scope(), understanding, indexed);
    const QString label = askAllScopeLabel(scope.scope);
    state->updateJob([](AskAllState::Job& j) { j.status = searchingText(); });

    QHash<QString, SessionMeta> metas;
    for (const SessionMeta& m : indexed)
        metas.insert(m.id, m);
    const QStringList query = AskAll::queryTokens(understanding, question);
    // Looks for at least one recording in scope that has vectors; without one, an embedded
    // question would have nothing to be compared with.
    const bool anyVector = std::any_of(indexed.begin(), indexed.end(), [&](const SessionMeta& m) {
        const auto e = snapshot.constFind(m.id);
        return scope.ids.contains(m.id) && e != snapshot.cend() && e->vectors;
    });
    std::vector<float> queryVector;
    if (anyVector && canUseSearchVectors(*model)) {
        try {
            auto embedding = state->embedder().embed({AskAll::embeddingQuery(understanding.question)});
            const std::vector<std::vector<float>> q = co_await std::move(embedding);
            if (!q.empty())
                queryVector = q.front();
        } catch (...) {
            // Keywords alone; only the index preparation pauses the vectors.
        }
        if (!model)
            co_return;
    }
    // A client whose profile is not local AI gets the larger selection. The smaller one also
    // applies when there is no client.
    const int limit = client && !client->profile().isLocalAI() ? AskAll::largeSelection : AskAll::smallSelection;
    struct Found {
        std::vector<AskDoc> docs;
        std::vector<int> selection;
        std::vector<AskAllHit> hits;
        std::vector<AskSource> sources;
        AskAll::CountCache counted;
    };
    // Moved in, not copied: what the work holds goes with it on its thread.
    auto ranking = inBackground([indexed = std::move(indexed), ids = scope.ids, snapshot = AskCache(snapshot),
                                 counts = state->counts, query, queryVector, limit, metas] {
        const AskAll::Docs found = AskAll::docs(indexed, ids, snapshot, counts);
        AskAll::KeywordResult keyword = AskAll::keywordRanking(found, query);
        std::vector<int> ranked = std::move(keyword.ranking);
        // The two rankings are fused only when both sides have vectors; otherwise the keyword
        // order stands alone.
        if (!queryVector.empty() && found.anyVector())
            ranked = AskRank::fuse({ranked, AskAll::vectorRanking(queryVector, found)}, int(found.docs.size()));
        Found out;
        out.selection = AskAll::select(ranked, found.docs, limit);
        // Hits and sources must be taken while the selection still refers to found.docs, which is
        // before the renumbering below.
        out.hits = AskAll::hits(out.selection, found.docs, snapshot);
        out.sources = AskAll::sources(out.selection, found.docs, metas);
        out.counted = std::move(keyword.counted);
        // Only the chosen docs go back to the main thread, the selection renumbered to them.
        for (int& d : out.selection) {
            // A selection of 40, 7, 12 becomes 0, 1, 2, with out.docs holding those three docs in
            // that order.
            out.docs.push_back(found.docs[size_t(d)]);
            d = int(out.docs.size()) - 1;
        }
        return out;
    });
    const Found found = co_await std::move(ranking);
    if (!model)
        co_return;
    // Keeps the counts made during the ranking for later questions. They are checked against the
    // live cache, which may have moved on from the snapshot.
    keepCounts(*state, found.counted);
    const std::vector<int>& selection = found.selection;
    const std::vector<AskAllHit>& hits = found.hits;
    const std::vector<AskSource>& sources = found.sources;
    // Published before the answer is requested, so the job already carries what was found while
    // the text is still to come.
    state->updateJob([&](AskAllState::Job& j) {
        j.hits = hits;
        j.sources = sources;
    });

    if (!client) {
        saveAskAllEntry(*model, {question, QString(), QDateTime::currentDateTimeUtc(), sources, hits, label, std::nullopt});
        co_return;
    }

    const WriteLanguage language = answerLanguage(*model, question);
    const QString system = AskAll::answerSystemPrompt(language);
    // The system prompt travels with the user prompt, so its tokens come off first: with a budget
    // of 8000 and a system prompt of 500, 7500 remain.
    const qint64 budget = SummaryPlan::budget(client->profile().contextTokens) - SummaryPlan::estimateTokens(system);
    Answer answer;
    if (understanding.overview)
        answer = overviewAnswer(*model, understanding, earlier, language, budget, sources);
    // Also reached when an overview was wanted but none of the sources had a summary, which leaves
    // the prompt empty.
    if (answer.prompt.isEmpty())
        answer = excerptAnswer(understanding, earlier, language, budget, selection, found.docs, metas, snapshot);

    // Replaces the sources of the search by those the prompt names, as fitting the budget may have
    // dropped some.
    state->updateJob([&](AskAllState::Job& j) {
        j.sources = answer.sources;
        j.status = answeringText();
    });
    QString text;
    std::unique_ptr<LLMStream> stream(client->stream(system, answer.prompt, false));
    while (const auto delta = co_await stream->next()) {
        if (!model)
            co_return;
        if (delta->kind == StreamDelta::Kind::restart) {
            text.clear();  // the job keeps its text until more comes
        } else if (delta->kind == StreamDelta::Kind::text) {
            text += delta->text;
            state->updateJob([&](AskAllState::Job& j) { j.text = text; });
        }
    }
    if (!model)
        co_return;
    // Thrown to runQuestion(), so a blank reply ends as an error and adds no entry to the history.
    if (text.trimmed().isEmpty())
        throw LLMError::empty();
    // The rules run before the linking, so they work on the plain answer and cannot change a title
    // or a recording id inside a link.
    const QString linked = AskAll::linkCitations(ReplacementRules::apply(model->replacementRules(), text),
                                                 answer.sources, answer.lines);
    // The saved sources are those the linked text still points to, while the hits remain those of
    // the whole selection.
    saveAskAllEntry(*model, {question, linked, QDateTime::currentDateTimeUtc(),
                             AskAll::citedSources(linked, answer.sources), hits, label, std::nullopt});
}

// Updates the history in memory at once and hands the same list to the background save, so the
// next question already sees this entry as an earlier one.
void AskAllJobs::saveAskAllEntry(AppModel& model, const AskAllEntry& entry)
{
    const auto state = stateOf(model);
    if (!state)
        return;
    std::vector<AskAllEntry> entries = state->entries();
    entries.push_back(entry);
    state->setEntries(entries);
    AskAllStore::saveInBackground(entries, state->historyPath());
}

// --- History ----------------------------------------------------------------------------

void AskAllJobs::clearAskAll(AppModel& model)
{
    const auto state = stateOf(model);
    if (!state)
        return;
    state->setEntries({});
    state->setError(std::nullopt);
    AskAllStore::saveInBackground({}, state->historyPath());
}

void AskAllJobs::deleteAskAllEntry(AppModel& model, const AskAllEntry& entry)
{
    const auto state = stateOf(model);
    if (!state)
        return;
    std::vector<AskAllEntry> entries = state->entries();
    // The time of asking identifies an entry, so the caller may pass a copy; entries with the same
    // time are removed together.
    std::erase_if(entries, [&](const AskAllEntry& e) { return e.askedAt == entry.askedAt; });
    state->setEntries(entries);
    AskAllStore::saveInBackground(entries, state->historyPath());
}
