// Series summaries: the batch that writes a series' missing summaries, and the
// overview of the whole series from its summaries.

#include "app/model/AppModel.h"

#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "app/model/PromptMaterial.h"
#include "library/SeriesStore.h"
#include "library/SeriesText.h"
#include "library/SessionStore.h"
#include "services/RecordingPrefs.h"
#include "summary/Prompts.h"
#include "summary/SummaryError.h"
#include "summary/WriteLanguage.h"
#include "vocabulary/ReplacementRules.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Fills in the summaries a series lacks, one recording after another, and streams a single summary
// of the whole series. Each of the two jobs has its own key in the job table, which keeps a second
// run out and gives the views their status. The batch leaves the writing to writeSummary(); the
// series summary first waits for a client, then builds its prompt from titles and summaries and
// saves the reply through SeriesStore. The model is held by QPointer and tested before it is used
// again after a wait, since it can be destroyed meanwhile.
QCoro::Task<> missingSummaries(QPointer<AppModel> model, std::vector<SessionMeta> sessions, QString key)
{
    for (const SessionMeta& meta : sessions) {
        if (!model)
            co_return;
        // Another job, or a summary written meanwhile: its turn is skipped.
        if (model->jobs().contains(meta.id) || model->store().summary(meta.id))
            continue;
        // Awaited before the next recording is taken, so one summary is written at a time. The
        // nullopt leaves the choice of the model to makeClientAsync().
        auto writing = model->writeSummary(meta.id, SummaryTemplate::defaultFor(meta.kind), std::nullopt);
        co_await std::move(writing);  // a failure is that recording's own error and notification
    }
    // Reached also when recordings were skipped or failed, so the key is freed and the batch can
    // be started again.
    if (model)
        model->setJob(key, std::nullopt);
}

// What one run works with, held by value: replacement rules edited while the reply streams do not
// change this run.
struct SeriesRequest {
    LLMClient client;
    QString system;
    QString user;
    QString name;
    std::vector<ReplacementRule> rules;
};

QCoro::Task<> seriesSummary(QPointer<AppModel> model, SeriesRequest request)
{
    const QString key = AppModel::seriesKey(request.name);
    std::unique_ptr<LLMStream> stream(
        request.client.stream(request.system, request.user, request.client.profile().deepThinking));
    QString reply;
    std::optional<QString> error;
    try {
        while (const auto delta = co_await stream->next()) {
            if (!model)
                co_return;
            if (delta->kind == StreamDelta::Kind::restart) {
                // Text from before a restart is dropped: after "ab", a restart and "cd" the reply
                // is "cd". The job entry shows the old text until the next text arrives.
                reply.clear();
            } else if (delta->kind == StreamDelta::Kind::text) {
                reply += delta->text;
                // The entry is updated only while it exists, so a late delta cannot bring back a
                // job that was removed; the reply is collected either way.
                if (model->jobs().contains(key))
                    model->setJob(key, SummaryJob{AppModel::tr("正在写系列总结…"), reply});
            } else if (model->jobs().contains(key)) {
                // Starts from the present entry, so text already received stays in it while the
                // status changes.
                SummaryJob job = model->jobs().value(key);
                job.status = AppModel::tr("模型正在思考…");
                model->setJob(key, job);
            }
        }
        // A reply that was cut off counts as a failure even if text came. It is not saved, and a
        // series summary already on disk stays.
        if (stream->cutOff())
            error = SummaryError::userText(SummaryError::Kind::cutOff);
        else if (reply.isEmpty())
            error = userErrorText(std::make_exception_ptr(LLMError::empty()));
    } catch (...) {
        error = userErrorText(std::current_exception());
    }
    if (!model)
        co_return;
    if (!error) {
        // Applied to the finished reply and not to the deltas, so a word split between two of them
        // is whole by now.
        const QString text = ReplacementRules::apply(request.rules, reply);
        if (!SeriesStore::saveSummary(text, request.name))
            error = AppModel::tr("系列总结写好了，但没能存进资料库的 Series 文件夹。请检查磁盘空间和文件夹权限，再试一次。");
    }
    if (error)
        model->setError(AppModel::ErrorMap::summary, key, error);
    // Success and failure both end here, after the error has been set; otherwise the key would
    // block the next run.
    model->setJob(key, std::nullopt);
    model->raiseRevision();
}

}  // namespace

void AppModel::summarizeMissing(const QString& seriesName)
{
    const QString key = seriesMissingKey(seriesName);
    if (jobs_.contains(key))
        return;
    std::vector<SessionMeta> kept;
    // Recordings with an empty transcript are left out, as writeSummary() would only set a failure
    // for them.
    for (const SessionMeta& meta : sessionsInSeries(seriesName))
        if (!store_.summary(meta.id) && !store_.transcript(meta.id).empty())
            kept.push_back(meta);
    if (kept.empty())
        return;
    setJob(key, SummaryJob{tr("正在给 %1 场生成总结…").arg(kept.size()), {}});
    // The task is not kept: a QCoro task starts at once and runs on without its handle. The job
    // entry is set before it, and the count is read before the vector is moved away.
    missingSummaries(QPointer<AppModel>(this), std::move(kept), key);
}

bool AppModel::isSummarizingMissing(const QString& seriesName) const
{
    return jobs_.contains(seriesMissingKey(seriesName));
}

void AppModel::writeSeriesSummary(const QString& seriesName) { startSeriesSummary(seriesName); }

QCoro::Task<> AppModel::startSeriesSummary(QString seriesName)
{
    const QString key = seriesKey(seriesName);
    if (jobs_.contains(key) || choosingClient_.contains(key) || sessionsInSeries(seriesName).empty())
        co_return;
    const QPointer<AppModel> self(this);
    // Covers the time until the job entry exists: choosing the client suspends, and a second call
    // meanwhile would otherwise pass the test above.
    choosingClient_.insert(key);
    auto making = makeClientAsync(std::nullopt);
    const ClientChoice choice = co_await std::move(making);
    if (!self)
        co_return;
    choosingClient_.remove(key);
    // Read again, because recordings may have joined or left the series during the wait.
    const std::vector<SessionMeta> sessions = sessionsInSeries(seriesName);
    if (jobs_.contains(key) || sessions.empty())
        co_return;
    if (!choice.client) {
        setError(ErrorMap::summary, key, choice.error.isEmpty() ? std::nullopt : std::optional(choice.error));
        co_return;
    }
    std::vector<SeriesText::OverviewItem> items;
    std::vector<std::pair<QString, std::optional<QString>>> summaries;
    for (const SessionMeta& meta : sessions) {
        // A recording without a summary stays in the list with its title and an empty summary
        // field.
        items.push_back({meta.title, store_.summary(meta.id)});
        summaries.emplace_back(meta.title, items.back().summary);
    }
    const WriteLanguage language = OutputLanguages::writeLanguage(
        RecordingPrefs::summaryLanguage(), PromptMaterial::mostCommonLocale(sessions).value_or(QString()),
        [&summaries] { return PromptMaterial::seriesSummaryText(summaries); }, services_.speech->detector());
    SeriesRequest request{*choice.client, Prompts::systemPrompt(language),
                          SeriesText::overviewPrompt(seriesName, items, WriteLanguages::isNonChinese(language)),
                          seriesName, replacementRules_};
    setError(ErrorMap::summary, key, std::nullopt);
    setJob(key, SummaryJob{tr("正在写系列总结…"), {}});
    seriesSummary(QPointer<AppModel>(this), std::move(request));
}

std::optional<SummaryJob> AppModel::seriesJobEntry(const QString& name, const QMap<QString, SummaryJob>& table)
{
    const auto it = table.constFind(seriesKey(name));
    return it == table.constEnd() ? std::nullopt : std::optional(*it);
}

// The caller picks the error table, as seriesAskError() does below; the key is the same as for the
// series summary.
std::optional<QString> AppModel::seriesErrorEntry(const QString& name, const QMap<QString, QString>& table)
{
    const auto it = table.constFind(seriesKey(name));
    return it == table.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<QString> AppModel::seriesAskError(const QString& name) const { return seriesErrorEntry(name, askErrors()); }
