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
#include "base/Background.h"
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

WriteLanguage answerLanguage(AppModel& model, const QString& question)
{
    const LanguageDetector detector = model.services().speech->detector();
    const LanguageDetection found = detector ? detector(question) : WriteLanguages::detect(question);
    if (found.language)
        return *found.language;
    return L10n::isEnglish() ? WriteLanguage::en : WriteLanguage::zh;
}

struct Answer {
    QString prompt;
    std::vector<AskSource> sources;
    AskAll::LineMap lines;
};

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
    while (SummaryPlan::estimateTokens(prompt) > budget && pairs.size() > 1) {
        pairs.pop_back();
        prompt = build();
    }
    // One summary still too long: it is the summary that is cut, so the question and
    // the closing note stay whole.
    if (SummaryPlan::estimateTokens(prompt) > budget) {
        const qsizetype over = prompt.size() - qsizetype(std::max<qint64>(budget, 0));
        QString& summary = pairs.front().second;
        summary = summary.left(std::max<qsizetype>(std::min<qsizetype>(summary.size(), 6000) - over, 0));
        prompt = build();
    }
    Answer out{prompt, {}, {}};
    for (const auto& [s, summary] : pairs)
        out.sources.push_back(s);
    return out;
}

Answer excerptAnswer(const AskUnderstanding& understanding, const std::vector<AskEntry>& earlier,
                     WriteLanguage language, qint64 budget, std::vector<int> selection, const std::vector<AskDoc>& docs,
                     const QHash<QString, SessionMeta>& metas, const AskCache& snapshot)
{
    const bool english = WriteLanguages::isNonChinese(language);
    const auto passagesOf = [&](const QString& id) {
        const auto entry = snapshot.constFind(id);
        return entry == snapshot.constEnd() ? std::vector<AskPassage>{} : entry->passages;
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
        const qsizetype head = qsizetype(std::max<qint64>(budget - 600, 0));
        out.prompt = out.prompt.left(head) + u"\n…\n"_s + out.prompt.right(600);
    }
    return out;
}

// The docs of the indexed recordings whose keyword counts are missing or outdated.
AskAll::Docs uncounted(const AppModel& model, const AskAllState& state)
{
    QSet<QString> ids;
    for (auto it = state.cache.cbegin(); it != state.cache.cend(); ++it) {
        const auto c = state.counts.value(it.key());
        if (!c || c->fingerprint != it->fingerprint)
            ids.insert(it.key());
    }
    try {
        return AskAll::docs(indexedRecordings(model, state.cache), ids, state.cache, state.counts);
    } catch (const AskAllError&) {
        return {};
    }
}

void keepCounts(AskAllState& state, const AskAll::CountCache& counted)
{
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        state.counts.insert(it.key(), it.value());
    for (auto it = state.counts.begin(); it != state.counts.end();)
        it = state.cache.contains(it.key()) ? std::next(it) : state.counts.erase(it);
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
    const auto state = stateOf(model);
    if (!state || !state->searchModelReady || !state->searchModelReady())
        return false;
    if (model.recorder().isRecording())
        return false;
    if (!state->vectorFailedAt)
        return true;
    return double(state->vectorFailedAt->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0 >= vectorPauseSeconds;
}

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
    auto run = refreshAskIndex(model);
    co_await std::move(run);
    if (state->indexTask == join)
        state->indexTask.reset();
    join->finish();
}

QCoro::Task<> AskAllJobs::refreshAskIndex(QPointer<AppModel> model)
{
    if (!model)
        co_return;
    const auto state = stateOf(*model);
    if (!state)
        co_return;
    std::vector<AskIndexRefresh::Recording> recordings;
    const std::vector<SessionMeta> sessions = model->sessions();
    for (const SessionMeta& m : sessions) {
        if (m.state == SessionMeta::State::recording)
            continue;
        // A transcript not yet in the model's cache is read from disk here: the main
        // thread gets its turn between every few recordings.
        if (recordings.size() % 16 == 15) {
            QTimer turn;
            turn.setSingleShot(true);
            turn.start(0);
            co_await turn;
            if (!model)
                co_return;
        }
        recordings.push_back({m.id, m.title, model->store().folder(m.id), model->readableParagraphs(m.id)});
    }
    const bool wanted = canUseSearchVectors(*model);
    const QString vectorModel = ModelSpec::embedding().fileName;
    auto passages = AskIndexRefresh::refresh(&state->cache, recordings, vectorModel);
    co_await std::move(passages);
    if (!model)
        co_return;
    // The keyword counts too, so that even the first question tokenizes only itself.
    auto counting = inBackground([docs = uncounted(*model, *state)] {
        return docs.docs.empty() ? AskAll::KeywordResult{} : AskAll::keywordRanking(docs, {});
    });
    const AskAll::KeywordResult counted = co_await std::move(counting);
    if (!model)
        co_return;
    keepCounts(*state, counted.counted);
    if (!wanted)
        co_return;

    std::vector<AskIndexRefresh::Recording> needing;
    for (const AskIndexRefresh::Recording& r : recordings) {
        const auto entry = state->cache.constFind(r.id);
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
    try {
        auto vectors = AskIndexRefresh::addVectors(
            &state->cache, needing, state->embedder(), vectorModel,
            [model] { return model && !model->recorder().isRecording(); },
            [state, total](size_t position) { state->setIndexing(AskAllState::Progress{int(position) + 1, total}); },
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
        state->vectorFailedAt = QDateTime::currentDateTimeUtc();
    }
    state->setIndexing(std::nullopt);
}

// --- The question -----------------------------------------------------------------------

QStringList AskAllJobs::seriesNames(const AppModel& model)
{
    QStringList names;
    for (const SeriesGroups::Group& g : SeriesGroups::groups(model.sessions()))
        names.append(g.name);
    return names;
}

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
    const std::optional<LLMClient> client = choice.client;

    std::vector<AskEntry> earlier;
    for (const AskAllEntry& e : state->entries())
        earlier.push_back(e.asAskEntry());
    const QStringList series = seriesNames(*model);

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

    // The scope, the docs and the rankings read one snapshot of the index.
    const AskCache snapshot = state->cache;
    const std::vector<SessionMeta> indexed = indexedRecordings(*model, snapshot);
    const AskAll::ResolvedScope scope = AskAll::resolveScope(state->scope(), understanding, indexed);
    const QString label = askAllScopeLabel(scope.scope);
    state->updateJob([](AskAllState::Job& j) { j.status = searchingText(); });

    QHash<QString, SessionMeta> metas;
    for (const SessionMeta& m : indexed)
        metas.insert(m.id, m);
    const AskAll::Docs found = AskAll::docs(indexed, scope.ids, snapshot, state->counts);
    const QStringList query = AskAll::queryTokens(understanding, question);
    auto keywords = inBackground([found, query] { return AskAll::keywordRanking(found, query); });
    AskAll::KeywordResult keyword = co_await std::move(keywords);
    if (!model)
        co_return;
    std::vector<int> ranking = std::move(keyword.ranking);
    keepCounts(*state, keyword.counted);

    if (found.anyVector() && canUseSearchVectors(*model)) {
        std::vector<std::vector<float>> q;
        try {
            auto embedding = state->embedder().embed({AskAll::embeddingQuery(understanding.question)});
            q = co_await std::move(embedding);
        } catch (...) {
            // Keywords alone; only the index preparation pauses the vectors.
        }
        if (!model)
            co_return;
        if (!q.empty())
            ranking = AskRank::fuse({ranking, AskAll::vectorRanking(q.front(), found)}, int(found.docs.size()));
    }
    const int limit = client && !client->profile().isLocalAI() ? AskAll::largeSelection : AskAll::smallSelection;
    const std::vector<int> selection = AskAll::select(ranking, found.docs, limit);
    const std::vector<AskAllHit> hits = AskAll::hits(selection, found.docs, snapshot);
    const std::vector<AskSource> sources = AskAll::sources(selection, found.docs, metas);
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
    const qint64 budget = SummaryPlan::budget(client->profile().contextTokens) - SummaryPlan::estimateTokens(system);
    Answer answer;
    if (understanding.overview)
        answer = overviewAnswer(*model, understanding, earlier, language, budget, sources);
    if (answer.prompt.isEmpty())
        answer = excerptAnswer(understanding, earlier, language, budget, selection, found.docs, metas, snapshot);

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
    if (text.trimmed().isEmpty())
        throw LLMError::empty();
    const QString linked = AskAll::linkCitations(ReplacementRules::apply(model->replacementRules(), text),
                                                 answer.sources, answer.lines);
    saveAskAllEntry(*model, {question, linked, QDateTime::currentDateTimeUtc(),
                             AskAll::citedSources(linked, answer.sources), hits, label, std::nullopt});
}

void AskAllJobs::saveAskAllEntry(AppModel& model, const AskAllEntry& entry)
{
    const auto state = stateOf(model);
    if (!state)
        return;
    std::vector<AskAllEntry> entries = state->entries();
    entries.push_back(entry);
    state->setEntries(entries);
    AskAllStore::save(entries, state->historyPath());
}

// --- History ----------------------------------------------------------------------------

void AskAllJobs::clearAskAll(AppModel& model)
{
    const auto state = stateOf(model);
    if (!state)
        return;
    state->setEntries({});
    state->setError(std::nullopt);
    AskAllStore::save({}, state->historyPath());
}

void AskAllJobs::deleteAskAllEntry(AppModel& model, const AskAllEntry& entry)
{
    const auto state = stateOf(model);
    if (!state)
        return;
    std::vector<AskAllEntry> entries = state->entries();
    std::erase_if(entries, [&](const AskAllEntry& e) { return e.askedAt == entry.askedAt; });
    state->setEntries(entries);
    AskAllStore::save(entries, state->historyPath());
}
