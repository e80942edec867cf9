// The web-report job: the summary first when it is missing, the material for the
// builder, report.json, the page and the notification.

#include "app/model/AppModel.h"

#include "base/Background.h"
#include "library/Pauses.h"
#include "library/SessionStore.h"
#include "report/ReportBuilder.h"
#include "services/Notifier.h"
#include "services/Recorder.h"
#include "summary/SlideNotes.h"
#include "summary/SpeakerLabels.h"
#include "summary/SummaryTemplate.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Builds the web report of one recording in a coroutine that checks after its waits that the model
// still exists. It makes sure there is a summary, prepares labelled paragraphs with pause markers
// and slides, runs the builder, saves the result and writes the page. From the builder on, a
// failure is carried as an exception_ptr, which skips the steps after it and is told to the user
// in one place. cancelReport reaches the running job through the token kept in reportCancels_.
QString reportFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionStoreError& e) {
        return e.userText();
    } catch (...) {
        return userErrorText(std::current_exception());
    }
}

// Separates a cancelled run from a real failure: runReportJob then sets no error, posts nothing
// and goes straight to its cleanup.
bool wasCancelled(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RequestCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Only signals the token; the entry is removed by the job itself when it ends. An ID without a
// running job is ignored.
void AppModel::cancelReport(const QString& id)
{
    if (const auto it = reportCancels_.constFind(id); it != reportCancels_.constEnd())
        it->cancel();
}

QCoro::Task<> AppModel::runReportJob(SessionMeta meta, OutputLanguage choice, LLMClient client, bool open)
{
    const QPointer<AppModel> self(this);
    const QString id = meta.id;
    const CancelToken cancel;
    reportCancels_.insert(id, cancel);
    const auto finish = [self, id, cancel] {
        if (!self)
            return;
        // The entry goes only if it still holds this run's token, so a newer run under the same ID
        // can still be cancelled.
        if (self->reportCancels_.value(id) == cancel)
            self->reportCancels_.remove(id);
        self->setReportJob(id, std::nullopt);
        self->reloadSessions();
        self->raiseRevision();
    };

    if (!store_.summary(id)) {
        setReportJob(id, tr("先生成总结…"));
        auto writing = writeSummary(id, SummaryTemplate::talk(), std::nullopt);
        const bool written = co_await std::move(writing);
        if (!self)
            co_return;
        if (!written) {
            // The failed summary left its reason in summaryErrors; it is repeated in the report's
            // own error.
            const QString why = summaryErrors().value(id, tr("原因不明"));
            setError(ErrorMap::report, id, tr("总结没有写成，网页报告也就没法整理：%1").arg(why));
            reportCancels_.remove(id);
            setReportJob(id, std::nullopt);
            co_return;
        }
    }
    const std::optional<QString> summary = store_.summary(id);
    if (!summary) {
        reportCancels_.remove(id);
        setReportJob(id, std::nullopt);
        co_return;
    }

    std::vector<TranscriptParagraph> paragraphs = readableParagraphs(id);
    // Read again because the stored details may have changed while the summary was written; the
    // meta passed in is the fallback.
    const SessionMeta now = store_.meta(id).value_or(meta);
    const WriteLanguage language =
        OutputLanguages::writeLanguage(choice, now.locale, paragraphs, services_.speech->detector());
    const bool english = WriteLanguages::isNonChinese(language);
    paragraphs = Speakers::labelledDefault(paragraphs, speakerFile(id), english);
    paragraphs = Pauses::insertMarkers(paragraphs, now.pauses.value_or(std::vector<PausePoint>{}), english);
    const std::vector<Slide> slides = store_.slides(id);
    // The lambda copies both lists, so the worker shares no data with this coroutine.
    auto merging = inBackground([paragraphs, slides] { return Slides::mergedIntoParagraphs(paragraphs, slides); });
    paragraphs = co_await std::move(merging);
    if (!self)
        co_return;

    const ReportBuilder builder(client, language);
    const std::optional<CleanupState> cleaned = store_.cleaned(id);
    const QStringList terms = cleaned ? cleaned->terms : QStringList();
    const QString outline = store_.outline(id).value_or(QString());
    std::optional<Report> report;
    std::exception_ptr failure;
    try {
        auto building = builder.run(*summary, std::move(paragraphs), terms, outline, now.createdAt, now.duration,
                                    reportProgressHandler(id), cancel);
        report = co_await std::move(building);
    } catch (...) {
        // Kept for later instead of handled here, so that the model check comes first and errors
        // from saving and from the page take the same way out.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (report) {
        try {
            store_.saveReport(*report, id);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    std::optional<QString> page;
    if (!failure) {
        try {
            page = services_.exchange->writeReportPage(*this, id);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        // The page opens by itself only while the recorder is idle, so it does not come up during
        // a recording. The notification is posted either way.
        if (page && open && recorder_->phase() == Recorder::Phase::idle)
            services_.desktop->open(*page);
        notifier().post(tr("网页报告整理好了"), tr("%1（点这里打开）").arg(Notifier::name(now.title)), id, true, u"summary"_s);
    } else if (!wasCancelled(failure)) {
        // A failed build leaves the earlier report.json and page as they were; a page that
        // could not be written is told the same way.
        const QString text = reportFailureText(failure);
        setError(ErrorMap::report, id, text);
        notifier().post(tr("网页报告没有整理成"), Notifier::name(now.title) + u"："_s + text, id, false, u"summary"_s);
    }
    finish();
}
