// Deep read: the recordings an answer drew on most, read whole part by part, and
// the answer written again from what each part says about the question.

#include "ask/AskAllJobs.h"

#include "ai/LLMError.h"
#include "app/model/AppModel.h"
#include "ask/AskAllCitations.h"
#include "ask/AskAllPrompts.h"
#include "ask/AskPrompts.h"
#include "base/Background.h"
#include "core/L10n.h"
#include "library/TranscriptTime.h"
#include "summary/SummaryPlan.h"
#include "vocabulary/ReplacementRules.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Goes after the extract prompts and the notes prompt alike, so the marks on the transcript lines
// can survive both steps and reach linkCitations.
QString citationNote(bool english)
{
    return english ? u"\n\n(Each line starts with its recording and time. Copy them exactly as [R1 00:12:34].)"_s
                   : u"\n\n（每行开头写着录音编号和时间，引用时照抄成 [R1 00:12:34]。）"_s;
}

// What one run needs, copied out of the state and plan so that nothing refers back to them across
// awaits. The R number in a piece is the source's position in sources plus one, so sources must
// not be reordered once the pieces are built.
struct Reading {
    LLMClient client;
    AskAllEntry entry;
    QStringList pieces;
    AskAll::LineMap anchors;
    std::vector<AskSource> sources;
    std::vector<AskEntry> earlier;
    WriteLanguage language = WriteLanguage::zh;
};

// Parameters are taken by value because they must outlive the caller's expression while the call
// is suspended.
QCoro::Task<QString> readPiece(std::shared_ptr<AskAllState> state, LLMClient client, QString system, QString prompt,
                               std::shared_ptr<int> done, int count)
{
    auto asking = client.complete(system, prompt, false);
    QString reply = co_await std::move(asking);
    // Counts finished calls, not positions, since the calls of a batch may end in any order.
    ++*done;
    // The status is rewritten only while a deep job is set, so a late reply cannot bring back one
    // that was cleared.
    if (state->deepJob())
        state->setDeepJob(AskAllState::DeepJob{state->deepJob()->entry, AskAllJobs::deepReadStatus(*done, count)});
    co_return reply;
}

// Asks about each piece, then asks once more for an answer made from the notes, and puts it into
// the history entry. A failure at any step leaves the old answer in place and sets the error
// instead.
QCoro::Task<> runDeepRead(QPointer<AppModel> model, std::shared_ptr<AskAllState> state, Reading r)
{
    const bool english = WriteLanguages::isNonChinese(r.language);
    const QString system = AskAll::answerSystemPrompt(r.language);
    const int count = int(r.pieces.size());
    // At least 1, or the batch loop would never advance.
    const int width = std::max(1, r.client.parallelCalls());
    try {
        QStringList notes;
        for (int i = 0; i < count; ++i)
            notes.append(QString());
        const auto done = std::make_shared<int>(0);
        // With 7 pieces and a width of 3, the batches are 0 to 2, 3 to 5, and 6 alone.
        for (int start = 0; start < count; start += width) {
            std::vector<std::pair<int, QCoro::Task<QString>>> batch;
            for (int i = start; i < std::min(start + width, count); ++i) {
                const QString prompt = Ask::extractPrompt(r.entry.question, r.pieces[i], i + 1, count, english)
                                       + citationNote(english);
                // A QCoro task starts running when it is created, so filling the batch sets its
                // calls going side by side; the awaits below only collect them.
                batch.emplace_back(i, readPiece(state, r.client, system, prompt, done, count));
            }
            // The whole batch ends before the next starts; its first failure ends the run.
            std::exception_ptr failure;
            for (auto& [i, task] : batch) {
                try {
                    // Each reply goes to its piece's index, so the notes stay in piece order
                    // whichever call ends first.
                    notes[i] = co_await std::move(task);
                } catch (...) {
                    // The failure kept is the first in piece order, which need not be the first in
                    // time.
                    if (!failure)
                        failure = std::current_exception();
                }
            }
            if (failure)
                std::rethrow_exception(failure);
        }
        state->setDeepJob(AskAllState::DeepJob{r.entry.askedAt, AskAllJobs::answeringText()});
        const QString prompt = Ask::notesPrompt(r.entry.question, notes, r.earlier, english) + citationNote(english)
                               + AskAll::languageNote(r.language, false);
        auto answering = r.client.complete(system, prompt, false);
        const QString reply = (co_await std::move(answering)).trimmed();
        // Thrown so that an empty reply takes the error path below and never replaces the old
        // answer.
        if (reply.isEmpty())
            throw LLMError::empty();
        // The model may have been destroyed during the awaits, and its replacement rules are
        // needed next.
        if (!model) {
            state->setDeepJob(std::nullopt);
            co_return;
        }
        // The rules run on the plain reply, before linkCitations adds its links, so they cannot
        // alter those.
        const QString linked =
            AskAll::linkCitations(ReplacementRules::apply(model->replacementRules(), reply), r.sources, r.anchors);
        // The list is read again here because it may have changed during the awaits. The entry is
        // found by its askedAt; if it is gone, the new answer is dropped.
        std::vector<AskAllEntry> entries = state->entries();
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const AskAllEntry& e) { return e.askedAt == r.entry.askedAt; });
        if (it != entries.end()) {
            it->answer = linked;
            it->sources = AskAll::citedSources(linked, r.sources);
            it->deepRead = true;
            state->setEntries(entries);
            AskAllStore::saveInBackground(entries, state->historyPath());
        }
    } catch (...) {
        state->setError(AppModel::aiErrorText(std::current_exception()),
                        AskAllState::ErrorOwner{r.entry.question, r.entry.askedAt});
    }
    // Reached after success and failure alike; the early return above clears the job itself.
    state->setDeepJob(std::nullopt);
}

}  // namespace

QString AskAllJobs::deepReadStatus(int done, int count)
{
    return tr("逐条细读（%1/%2）…").arg(done).arg(count);
}

int AskAllJobs::deepReadCount(const AppModel& model, const AskAllEntry& entry)
{
    QSet<QString> present;
    for (const SessionMeta& m : model.sessions())
        present.insert(m.id);
    // A set, so a recording with several hits counts once: hits in A, A and B, with B no longer
    // among the sessions, give 1.
    QSet<QString> named;
    for (const AskAllHit& h : entry.hits)
        if (present.contains(h.id))
            named.insert(h.id);
    return std::min(int(named.size()), deepReadLimit);
}

QString AskAllJobs::deepReadingText() { return tr("正在读录音…"); }

// Picks the recordings with the most hits and reads their transcripts in the background. sources
// and paragraphs run in the same order, so index k means the same recording in both.
QCoro::Task<AskAllJobs::DeepReadPlan> AskAllJobs::deepReadPlan(QPointer<AppModel> model, AskAllEntry entry)
{
    if (!model)
        co_return DeepReadPlan{};
    std::map<QString, int> counts;
    for (const AskAllHit& h : entry.hits)
        ++counts[h.id];
    std::vector<std::pair<QString, int>> ordered(counts.begin(), counts.end());  // by id already
    // The stable sort keeps ties in id order, so the same hits give the same choice: A with 1 hit,
    // B with 3 and C with 1 come out as B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ordered.size() > size_t(deepReadLimit))
        ordered.resize(size_t(deepReadLimit));
    std::vector<SessionMeta> chosen;
    for (const auto& [id, n] : ordered) {
        const auto m = std::find_if(model->sessions().begin(), model->sessions().end(),
                                    [&](const SessionMeta& s) { return s.id == id; });
        if (m != model->sessions().end())
            chosen.push_back(*m);
    }
    // Sorted by creation time once chosen, so R1 is the oldest recording and not the one with the
    // most hits.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const SessionMeta& a, const SessionMeta& b) { return a.createdAt < b.createdAt; });
    DeepReadPlan plan;
    QStringList ids;
    for (const SessionMeta& m : chosen) {
        plan.sources.push_back({m.id, m.title, m.createdAt});
        ids.append(m.id);
    }
    // The budget is the profile's; its key stays where it is.
    const std::optional<ProviderProfile> profile = model->chosenProfile(std::nullopt);
    const qint64 budget = profile ? SummaryPlan::budget(profile->contextTokens) : 12000;
    // The work captures copies of all it uses, so it does not touch the model off its thread.
    auto reading = inBackground([ids, library = model->store(), rules = model->replacementRules(), budget] {
        // The count starts at 1 for the final answer's call, and each recording adds its parts:
        // two that split into 3 and 2 give 6.
        std::pair<std::vector<std::vector<TranscriptParagraph>>, int> out{{}, 1};
        for (const QString& id : ids) {
            out.first.push_back(AppModel::readTranscript(library, id, rules)->readable);
            out.second += std::max<int>(1, int(SummaryPlan::split(out.first.back(), budget).size()));
        }
        return out;
    });
    auto [paragraphs, calls] = co_await std::move(reading);
    plan.paragraphs = std::move(paragraphs);
    plan.calls = calls;
    co_return plan;
}

namespace {

QCoro::Task<> startDeepRead(QPointer<AppModel> model, std::shared_ptr<AskAllState> state, AskAllEntry entry)
{
    const auto failed = [&](const QString& error) {
        state->setDeepJob(std::nullopt);
        state->setError(error, AskAllState::ErrorOwner{entry.question, entry.askedAt});
    };
    auto choosing = model->makeClientAsync(std::nullopt);
    const AppModel::ClientChoice choice = co_await std::move(choosing);
    // Checked again after each await, as the model can go away while this is suspended.
    if (!model) {
        state->setDeepJob(std::nullopt);
        co_return;
    }
    if (!choice.client) {
        failed(choice.error);
        co_return;
    }
    auto planning = AskAllJobs::deepReadPlan(model, entry);
    const AskAllJobs::DeepReadPlan plan = co_await std::move(planning);
    // With no source left to read, the job ends without an error.
    if (!model || plan.sources.empty()) {
        state->setDeepJob(std::nullopt);
        co_return;
    }
    Reading r{*choice.client, entry, {}, {}, plan.sources, {}, WriteLanguage::zh};
    const LanguageDetector detector = model->services().speech->detector();
    const LanguageDetection found = detector ? detector(entry.question) : WriteLanguages::detect(entry.question);
    // When the question's language cannot be told, the interface language decides.
    r.language = found.language ? *found.language : (L10n::isEnglish() ? WriteLanguage::en : WriteLanguage::zh);
    const bool english = WriteLanguages::isNonChinese(r.language);
    const qint64 budget = SummaryPlan::budget(choice.client->profile().contextTokens);
    for (size_t k = 0; k < plan.sources.size(); ++k) {
        const AskSource& source = plan.sources[k];
        const std::vector<TranscriptParagraph>& paragraphs = plan.paragraphs[k];
        auto& anchors = r.anchors[source.id];
        // Every paragraph's start becomes an anchor, and a recording without text still gets its
        // empty entry.
        for (const TranscriptParagraph& p : paragraphs)
            anchors.push_back({p.start, QString()});
        if (paragraphs.empty())
            continue;
        // Numbered by position among all sources, so an empty recording keeps its number and the
        // later ones do not shift.
        const QString label = u"[R"_s + QString::number(k + 1) + u' ';
        for (const auto& part : SummaryPlan::split(paragraphs, budget)) {
            QStringList lines;
            for (const TranscriptParagraph& p : part)
                lines.append(label + Transcript::stamp(p.start) + u"] "_s + p.text);
            r.pieces.append(AskAll::header(int(k + 1), source, english) + u'\n' + lines.join(u'\n'));
        }
    }
    // Only questions asked before this one are passed on; later ones in the history stay out.
    for (const AskAllEntry& e : state->entries())
        if (e.askedAt < entry.askedAt)
            r.earlier.push_back(e.asAskEntry());
    state->setDeepJob(AskAllState::DeepJob{entry.askedAt, AskAllJobs::deepReadStatus(0, int(r.pieces.size()))});
    co_await runDeepRead(model, state, std::move(r));
}

}  // namespace

void AskAllJobs::deepRead(AppModel& model, const AskAllEntry& entry)
{
    const std::shared_ptr<AskAllState> state = model.askAllState();
    if (!state || state->job() || state->deepJob())
        return;
    // Shown as running at once: no second deep read starts while the key and transcripts are read.
    state->setError(std::nullopt);
    state->setDeepJob(AskAllState::DeepJob{entry.askedAt, deepReadingText()});
    // The task is not awaited: it is already running and holds its own copies of the state and the
    // entry, while the model is watched through a QPointer.
    startDeepRead(&model, state, entry);
}
