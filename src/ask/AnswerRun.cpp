/*
 * Answers one question through the language model. run() builds a prompt from the whole material;
 * when that exceeds the budget, it gets parts from in.parts(), has extractInto() reduce them in
 * batches and builds a new prompt from the notes. Either prompt is then streamed into the job
 * under the key, and the finished text goes to in.save(). The model may go away during a wait, so
 * the QPointer is tested after each one before the model is used.
 */
#include "ask/AnswerRun.h"

#include "services/JobProgress.h"
#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "app/model/AppModel.h"
#include "vocabulary/ReplacementRules.h"
#include "ask/AskPrompts.h"
#include "summary/SummaryPlan.h"

#include <memory>

namespace AnswerRun {

namespace {


// One part's extracted lines; a blank reply counts as "nothing here".
QCoro::Task<QString> extract(LLMClient client, QString system, QString prompt)
{
    try {
        co_return co_await client.complete(system, prompt, false);
    } catch (const LLMError& error) {
        // Errors of another kind are rethrown, and extractInto() records them.
        if (error.kind() == LLMError::Kind::empty)
            co_return QString();
        throw;
    }
}

// The replies of the part calls, stored on the main thread one at a time.
struct Extraction {
    // Sized before the calls start and filled by index, so the notes keep the order of the parts
    // whichever reply comes first.
    QStringList results;
    int done = 0;
    // Holds the first failure; replies and errors that come after it are dropped.
    std::exception_ptr failure;
};

// Lets no exception out: a failure is stored in `into`, so run() can await the whole batch before
// it reacts. `into` points into run()'s frame, which must outlive the task; run() sees to that by
// awaiting each one.
QCoro::Task<> extractInto(QPointer<AppModel> model, LLMClient client, QString system, QString user, QString key,
                          int index, Extraction* into)
{
    try {
        const QString reply = co_await extract(client, system, user);
        if (into->failure || !model)
            co_return;
        into->results[index] = reply;
        ++into->done;
        model->setAskJob(key, SummaryJob{partStatus(into->done, int(into->results.size())), {}});
    } catch (...) {
        if (!into->failure)
            into->failure = std::current_exception();
    }
}

// Follows the same order as a successful end: the outcome is put in place, then the job is
// cleared, then the revision is raised.
void fail(AppModel& model, const QString& key, std::exception_ptr error)
{
    model.setError(AppModel::ErrorMap::ask, key, userErrorText(std::move(error)));
    model.setAskJob(key, std::nullopt);
    model.raiseRevision();
}

}  // namespace

QString partStatus(int done, int count)
{
    return AppModel::tr("录音较长，分段查找相关内容（%1/%2）…").arg(done).arg(count);
}

QCoro::Task<> run(QPointer<AppModel> model, AnswerInputs in)
{
    const qint64 budget = SummaryPlan::budget(in.client.profile().contextTokens);
    QString prompt = Ask::prompt(in.question, in.material, in.earlier, in.english) + in.citeNote;

    if (SummaryPlan::estimateTokens(prompt) > budget) {
        const QStringList parts = in.parts(budget);
        const int n = int(parts.size());
        Extraction extraction{QStringList(n), 0, {}};
        model->setAskJob(in.key, SummaryJob{partStatus(0, n), {}});
        // The minimum of 1 keeps the loop moving, since a width of 0 would never advance `start`.
        // With 5 parts and a width of 2, the batches are parts 0-1, 2-3 and 4.
        const int width = std::max(1, in.client.parallelCalls());
        for (int start = 0; start < n && !extraction.failure; start += width) {
            // QCoro tasks start when they are created, so the calls of one batch run side by side
            // before the first is awaited.
            std::vector<QCoro::Task<>> batch;
            for (int i = start; i < std::min(start + width, n); ++i)
                batch.push_back(extractInto(model, in.client, in.system,
                                            Ask::extractPrompt(in.question, parts[i], i + 1, n, in.english) + in.citeNote,
                                            in.key, i, &extraction));
            // The whole batch ends before the next one starts; a failure starts no later batch.
            for (auto& task : batch)
                co_await std::move(task);
            if (!model)
                co_return;
        }
        if (extraction.failure) {
            fail(*model, in.key, extraction.failure);
            co_return;
        }
        prompt = Ask::notesPrompt(in.question, extraction.results, in.earlier, in.english) + in.citeNote;
    }

    model->setAskJob(in.key, SummaryJob{AppModel::tr("正在回答…"), {}});
    QString answer;
    try {
        std::unique_ptr<LLMStream> stream(in.client.stream(in.system, prompt, false));
        while (const auto delta = co_await stream->next()) {
            if (!model)
                co_return;
            if (delta->kind == StreamDelta::Kind::restart) {
                answer.clear();  // the job keeps its text until more text comes
            } else if (delta->kind == StreamDelta::Kind::text) {
                answer += delta->text;
                model->setAskJob(in.key, SummaryJob{AppModel::tr("正在回答…"), answer});
            }
        }
        // White space alone counts as no answer and takes the same path as a failed request, so it
        // is not saved.
        if (answer.trimmed().isEmpty())
            throw LLMError::empty();
    } catch (...) {
        if (model)
            fail(*model, in.key, std::current_exception());
        co_return;
    }
    if (!model)
        co_return;
    in.save(ReplacementRules::apply(in.rules, answer));
    model->setAskJob(in.key, std::nullopt);
    model->raiseRevision();
}

}  // namespace AnswerRun
