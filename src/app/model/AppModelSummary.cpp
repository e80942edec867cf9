// The summary job: proofreading first when it is on, then the summarizer, then
// summary.md with the meta fields and a notification.

#include "app/model/AppModel.h"

#include "base/Background.h"
#include "library/Pauses.h"
#include "library/SessionStore.h"
#include "services/Notifier.h"
#include "services/RecordingPrefs.h"
#include "summary/SlideNotes.h"
#include "summary/SpeakerLabels.h"
#include "summary/Summarizer.h"
#include "summary/TimeBullets.h"
#include "summary/TranscriptCleaner.h"
#include "summary/WriteLanguage.h"
#include "vocabulary/ReplacementRules.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Passes a transcript through a fixed chain of steps and stores what the model makes of it.
// summarize() settles the waiting flag and starts writeSummary(), which the series batch awaits
// directly. The paragraphs are proofread or take a stored cleanup, then get replacement rules,
// speaker labels, pause markers and slides, each step working on the result of the one before.
// choosingClient_ and then jobs_ keep a second run for the same recording out. Once the summarizer
// has run, success and failure share one ending that clears the job and refreshes outputs and
// lists.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionStoreError& e) {
        return e.userText();
    } catch (...) {
        return userErrorText(std::current_exception());
    }
}

}  // namespace

void AppModel::summarize(const QString& id, const SummaryTemplate& summaryTemplate, const std::optional<QUuid>& modelID)
{
    // Asking for a summary ends the wait for a decision to keep the recording. An invalid id falls
    // through here and is turned away by writeSummary().
    if (auto meta = SessionStore::isValidId(id) ? store_.meta(id) : std::nullopt; meta && meta->awaitingKeep == true) {
        meta->awaitingKeep.reset();
        try {
            store_.save(*meta);
        } catch (const SessionStoreError&) {
            // The recording stays listed as waiting; the summary goes on.
        }
        reloadSessions();
        raiseRevision();
    }
    writeSummary(id, summaryTemplate, modelID);  // runs on by itself
}

// Gives true only when the summary itself was saved; a failed save of the meta fields does not
// change that. The arguments are taken by value because the coroutine outlives the references
// summarize() was called with.
QCoro::Task<bool> AppModel::writeSummary(QString id, SummaryTemplate summaryTemplate, std::optional<QUuid> modelID)
{
    // Up to the job entry only the key's reading suspends, and a second call for the
    // recording meanwhile is turned away: two calls cannot both pass.
    if (jobs_.contains(id) || choosingClient_.contains(id) || !SessionStore::isValidId(id))
        co_return false;
    const std::optional<SessionMeta> meta = store_.meta(id);
    if (!meta)
        co_return false;
    const QPointer<AppModel> self(this);
    choosingClient_.insert(id);
    auto choosing = makeClientAsync(modelID);
    const ClientChoice choice = co_await std::move(choosing);
    if (!self)
        co_return false;
    // Nothing suspends between here and setJob() below, so no second call can slip in between the
    // two marks. Removing it before the exits lets a failed choice be tried again.
    choosingClient_.remove(id);
    if (!choice.client) {
        setError(ErrorMap::summary, id, choice.error.isEmpty() ? std::nullopt : std::optional(choice.error));
        co_return false;
    }
    std::vector<TranscriptParagraph> paragraphs =
        Transcript::paragraphs(store_.transcript(id), Transcript::paragraphMaxChars, Transcript::paragraphGap);
    if (paragraphs.empty()) {
        setFailure(FailedJob::summary, id, tr("转写稿是空的，没有可总结的内容。"));
        co_return false;
    }
    const OutputLanguage output = OutputLanguages::from(meta->outputLanguage, RecordingPrefs::summaryLanguage());
    // One copy serves the whole run, so the transcript and the finished summary get the same rules
    // even if the list is edited meanwhile.
    const std::vector<ReplacementRule> rules = replacementRules_;
    setError(ErrorMap::summary, id, std::nullopt);
    setJob(id, SummaryJob{tr("正在连接 %1…").arg(choice.client->profile().name), {}});
    Summarizer summarizer(*choice.client, summaryTemplate);

    QStringList terms;
    // The proofreader works with the active profile, which may not be the summary's.
    std::shared_ptr<TranscriptCleaner> proofreader = RecordingPrefs::autoClean() ? cleaners_.value(id) : nullptr;
    if (RecordingPrefs::autoClean() && !proofreader) {
        auto choosingActive = makeClientAsync(std::nullopt);
        const ClientChoice active = co_await std::move(choosingActive);
        if (!self)
            co_return false;
        proofreader = cleaners_.value(id);  // made meanwhile by the live path
        if (!proofreader && active.client)
            proofreader = makeCleaner(id, *active.client);
    }
    if (proofreader) {
        auto proofreading = proofreader->run(std::move(paragraphs), proofreadingProgressHandler(id));
        paragraphs = co_await std::move(proofreading);
        if (!self)
            co_return false;
        // The terms go on to the summarizer along with the corrected paragraphs.
        terms = proofreader->state().terms;
        cleaners_.remove(id);
        raiseRevision();
    } else if (const auto cleaned = store_.cleaned(id)) {
        // Without a proofreader, because proofreading is off or no client could be had, a cleanup
        // stored earlier is still used.
        paragraphs = CleanupState::apply(paragraphs, *cleaned);
        terms = cleaned->terms;
    }
    // Before labels, markers and slides go in, so that here the rules touch only the transcript's
    // own words.
    paragraphs = ReplacementRules::apply(rules, paragraphs);
    // Settled on the text before anything is added to it. Labels and pause markers need the
    // answer, as they are written to suit the summary's language.
    summarizer.language = OutputLanguages::writeLanguage(output, meta->locale, paragraphs, services_.speech->detector());
    const bool english = WriteLanguages::isNonChinese(summarizer.language);
    paragraphs = Speakers::labelledDefault(paragraphs, speakerFile(id), english);
    paragraphs = Pauses::insertMarkers(paragraphs, meta->pauses.value_or(std::vector<PausePoint>{}), english);
    const std::vector<Slide> slides = store_.slides(id);
    // Works on copies in the background, so the model's thread stays free.
    auto merging = inBackground([paragraphs, slides] { return Slides::mergedIntoParagraphs(paragraphs, slides); });
    paragraphs = co_await std::move(merging);
    if (!self)
        co_return false;
    const std::vector<Mark> marks = store_.marks(id);
    const QString outline = store_.outline(id).value_or(QString());

    const auto onProgress = summaryProgressHandler(id);
    const auto onText = summaryTextHandler(id);
    bool saved = false;
    std::exception_ptr failure;
    try {
        auto writing =
            summarizer.summarize(std::move(paragraphs), meta->duration, terms, marks, outline, onProgress, onText);
        const QString text = co_await std::move(writing);
        if (!self)
            co_return false;
        // The rules run again because the model may write a spelling they replace. A failed save
        // throws into the same catch as a failed request, so saved means the file was written.
        store_.saveSummary(ReplacementRules::apply(rules, TimeBullets::stripUniform(text)), id);
        saved = true;
    } catch (...) {
        // Kept for later: the failure is reported only after the test that the model still exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;

    if (saved) {
        // Read again: a title or series set while the job ran stays.
        SessionMeta updated = store_.meta(id).value_or(*meta);
        updated.summaryTemplate = summaryTemplate.id;
        updated.summaryModel = choice.client->profile().model;
        updated.summaryLanguage = WriteLanguages::code(summarizer.language);
        // The new text was made from the present transcript, so the mark that a repeated
        // transcription leaves on an older summary goes.
        updated.summaryStale.reset();
        // A title the user chose stays. An automatic one is taken from the stored summary, where
        // the replacement rules have already been applied.
        if (updated.titleIsAutomatic)
            if (const auto title = Summarizer::title(store_.summary(id).value_or(QString())))
                updated.title = *title;
        try {
            store_.save(updated);
        } catch (const SessionStoreError&) {
            // summary.md is written; the meta fields follow with the next summary.
        }
        refreshReportPage(id);
        notifier().post(tr("总结好了"), Notifier::name(updated.title), id, false, u"summary"_s);
    } else {
        const QString text = failureText(failure);
        setFailure(FailedJob::summary, id, text);
        // Falls back to the metadata read at the start if the recording is gone by now.
        const QString title = store_.meta(id).value_or(*meta).title;
        notifier().post(tr("总结失败"), Notifier::name(title) + u"："_s + text, id, false, u"summary"_s);
    }
    // Only after the result or the failure is recorded, so the job does not vanish before its
    // outcome can be shown.
    setJob(id, std::nullopt);
    refreshOutputs(id);
    reloadSessions();
    raiseRevision();
    co_return saved;
}
