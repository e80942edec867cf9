// Translating a recording's whole transcript on the device, and the one gate
// through which hand edits of a transcript go.

#include "app/model/AppModel.h"

#include "base/TextTrim.h"
#include "captions/TranslationLanguages.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "platform/translate/Translator.h"
#include "services/Recorder.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Translates a recording's paragraphs in a coroutine job and saves after each batch, so a stopped
// job can resume. translate() registers the job, translationJob() checks the language pair, and
// translationPass() does the work; a pair that still needs its pack goes through a download, which
// calls translate() again. translateRuns_ holds the current run's token, and a job whose token is
// gone or replaced stops after its next wait for the translator. Hand edits are refused during
// recording or processing, and once saved they restart an existing translation that now has gaps.
constexpr size_t batchSize = 20;

// Accepts digits 0 to 9 with one optional sign: "7" and "+7" give 7, while "", "-", "7a" and
// "99999999999" give nothing, the last because it overflows an int.
std::optional<int> decimal(const QString& identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    qsizetype i = identifier[0] == u'+' || identifier[0] == u'-' ? 1 : 0;
    if (i == identifier.size())
        return std::nullopt;
    for (; i < identifier.size(); ++i)
        if (identifier[i] < u'0' || identifier[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const int n = identifier.toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

QString displayName(const QString& id) { return TranslationLanguages::displayName(id); }

}  // namespace

Translator& AppModel::translator()
{
    return services_.translator ? *services_.translator : Translator::shared();
}

void AppModel::translate(const QString& id, const QString& target)
{
    // A second call during a running job does nothing, even with another target.
    if (translateJobs_.contains(id) || !SessionStore::isValidId(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta)
        return;
    const QString source = TranslationLanguages::source(meta->locale);
    setError(ErrorMap::translate, id, std::nullopt);
    if (TranslationLanguages::sameLanguage(source, target)) {
        setError(ErrorMap::translate, id, tr("录音本来就是这种语言，不用翻译。"));
        return;
    }
    setTranslateJob(id, 0.0);
    // The token must be stored before the coroutine starts, since the coroutine compares it after
    // its first wait.
    const QUuid token = QUuid::createUuid();
    translateRuns_.insert(id, token);
    translationJob(id, source, target, token);
}

// Parameters are taken by value because the coroutine can outlive the caller's strings.
QCoro::Task<> AppModel::translationJob(QString id, QString source, QString target, QUuid token)
{
    QPointer<AppModel> self(this);
    const LanguageStatus status = co_await translator().status(source, target);
    // The pointer is null if the model was destroyed during the wait. For a removed run value()
    // gives a null QUuid, which matches no created token.
    if (!self || self->translateRuns_.value(id) != token)
        co_return;
    switch (status) {
    case LanguageStatus::installed: co_await self->translationPass(id, source, target, token, 1); break;
    case LanguageStatus::supported: {
        // The job's entries go before the download starts; otherwise the translate() call that
        // follows a successful download would return at once.
        self->translateRuns_.remove(id);
        self->setTranslateJob(id, std::nullopt);
        const TranslationDownload request{id, source, target};
        self->setTranslationDownload(request);
        // No recording page carries the install here: the model offers it itself.
        self->runTranslationDownload(request);
        break;
    }
    case LanguageStatus::unsupported:
        self->translateRuns_.remove(id);
        self->setTranslateJob(id, std::nullopt);
        self->setError(ErrorMap::translate, id,
                       tr("这台电脑上的翻译暂不支持从「%1」翻成「%2」。").arg(displayName(source), displayName(target)));
        break;
    }
}

// Sends what is still pending, then looks again for paragraphs left over or changed meanwhile. The
// first attempt is 1, and only attempts 1 and 2 may start another, so a job makes at most three
// passes.
QCoro::Task<> AppModel::translationPass(QString id, QString source, QString target, QUuid token, int attempt)
{
    QPointer<AppModel> self(this);
    auto stored = store_.translation(id);
    // A stored translation is continued only for the same target; with another target the pass
    // starts empty.
    TranscriptTranslation translation =
        stored && stored->target == target ? *stored : TranscriptTranslation{target, {}};
    // A copy, so the list stays fixed across the waits even if an edit replaces the cached
    // transcript.
    const std::vector<TranscriptParagraph> paragraphs = transcript(id)->readable;
    translation.keepOnly(paragraphs);
    const std::vector<TranscriptParagraph> pending = translation.pending(paragraphs);
    AppLog::info(u"translating "_s + id + u' ' + source + u"→"_s + target + u": "_s + QString::number(pending.size()) +
                 u" of "_s + QString::number(paragraphs.size()) + u" paragraphs"_s);

    // The job ends here, its entries gone, with the error (if any) on the recording.
    auto finish = [id](AppModel* model, const std::optional<QString>& error) {
        model->translateRuns_.remove(id);
        model->setTranslateJob(id, std::nullopt);
        if (error)
            model->setError(ErrorMap::translate, id, *error);
        model->refreshOutputs(id);
    };
    // A failed write of translation.json ends the job and says so; the file keeps its last good form.
    auto saveFailed = [&](const QString& reason) {
        return tr("翻译没有完成：译文文件写不进去（%1）。已经存好的段落保留着，可以再点一次接着翻。").arg(reason);
    };

    const std::shared_ptr<TranslationSession> session = translator().session(source, target);
    if (!session) {
        finish(this, tr("这台电脑上的翻译暂不支持从「%1」翻成「%2」。").arg(displayName(source), displayName(target)));
        co_return;
    }
    // With nothing to send, the loop below does not run, so the result of keepOnly() has to be
    // saved here.
    if (pending.empty()) {
        if (const auto error = store_.saveTranslation(translation, id)) {
            finish(this, saveFailed(*error));
            co_return;
        }
        raiseRevision();
    }
    size_t done = 0;
    while (done < pending.size()) {
        // With 45 pending paragraphs the batches are 20, 20 and 5.
        const size_t count = std::min(batchSize, pending.size() - done);
        std::vector<TranslationRequest> requests;
        // The identifier is the position within this batch and starts again at 0 each time.
        for (size_t k = 0; k < count; ++k)
            requests.push_back({pending[done + k].text, QString::number(k)});
        std::vector<TranslationResponse> responses;
        // The failure is only noted here, so that the run check comes first and a removed job
        // leaves no error behind.
        std::optional<QString> failure;
        try {
            responses = co_await session->translations(requests);
        } catch (const TranslationError& e) {
            failure = e.text();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self || self->translateRuns_.value(id) != token)
            co_return;  // removed or superseded: whoever did it has reset the job's state
        if (failure) {
            // Says how much is left and where it starts; the saved batches stay.
            const auto left = translation.pending(paragraphs);
            QString text = tr("翻译没有完成：%1。已经翻好的段落保留着，可以再点一次接着翻。").arg(asClause(*failure));
            if (!left.empty())
                text += tr("还有 %n 段没翻好，第一段在 %1。", nullptr, int(left.size())).arg(Transcript::clock(left.front().start));
            finish(self, text);
            co_return;
        }
        // Answers are matched by identifier, not by order: "3" in the third batch, where done is
        // 40, belongs to pending[43]. Identifiers that are not numbers or lie outside the batch
        // are skipped.
        for (const TranslationResponse& r : responses)
            if (const auto k = decimal(r.clientIdentifier); k && *k >= 0 && size_t(*k) < count)
                translation.set(r.targetText, pending[done + size_t(*k)]);
        // Saved before the revision is raised, because views read the translation back from the
        // store.
        if (const auto error = self->store_.saveTranslation(translation, id)) {
            finish(self, saveFailed(*error));
            co_return;
        }
        // Advances by what was sent, not by what was answered, so a missing answer cannot keep the
        // loop going forever. After 20 of 45 the progress is about 0.44.
        done += count;
        self->setTranslateJob(id, double(done) / double(pending.size()));
        self->raiseRevision();
    }
    if (attempt <= 2) {
        // Reads the stored translation and the current transcript afresh, which catches edits made
        // during the run as well as unanswered paragraphs.
        const auto again = self->store_.translation(id);
        if (again && !again->pending(self->transcript(id)->readable).empty()) {
            // The inner pass calls finish itself, so this one returns without doing so.
            co_await self->translationPass(id, source, target, token, attempt + 1);
            co_return;
        }
    }
    finish(self, std::nullopt);
}

std::optional<TranscriptTranslation> AppModel::translation(const QString& id) const
{
    (void)revision();  // views that call this are refreshed by the revision
    return store_.translation(id);
}

// Gives 0 both when everything is translated and when no translation is stored.
int AppModel::untranslatedCount(const QString& id)
{
    const auto stored = store_.translation(id);
    return stored ? int(stored->pending(transcript(id)->readable).size()) : 0;
}

void AppModel::refreshTranslation(const QString& id)
{
    const auto stored = store_.translation(id);
    // A running job is left alone: its closing check compares against the transcript as it then
    // stands.
    if (!stored || translateJobs_.contains(id) || stored->pending(transcript(id)->readable).empty())
        return;
    translate(id, stored->target);
}

void AppModel::removeTranslation(const QString& id)
{
    // Without its token, a job waiting on a batch returns before its save, so it does not write
    // the deleted file back.
    translateRuns_.remove(id);  // a running job stops at its next look
    setTranslateJob(id, std::nullopt);
    setError(ErrorMap::translate, id, std::nullopt);
    store_.deleteTranslation(id);
    raiseRevision();
}

QCoro::Task<> AppModel::runTranslationDownload(TranslationDownload request)
{
    QPointer<AppModel> self(this);
    std::optional<QString> error;
    try {
        co_await translator().prepareTranslation(request.source, request.target);
    } catch (const TranslationError& e) {
        error = e.text();
    }
    if (self)
        self->translationDownloadFinished(request, error);
}

void AppModel::translationDownloadFinished(const TranslationDownload& request, const std::optional<QString>& error)
{
    // Clears the pending download only if it is still this one; a newer request stays.
    if (translationDownload_ == request)
        setTranslationDownload(std::nullopt);
    if (!error) {
        // Goes through translate() from the start, so the language status is asked again before
        // any text is sent.
        translate(request.id, request.target);
        return;
    }
    AppLog::error(u"translation download "_s + request.source + u"→"_s + request.target + u": "_s + *error);
    // On this computer the pack is a Debian package: what to install follows the Part's text.
    setError(ErrorMap::translate, request.id, tr("翻译要用的语言包没有下载好，联网后再试一次。") + u' ' + *error);
}

bool AppModel::canEditTranscript(const QString& id) const
{
    return !recorder_->isRecording(id) && !jobs_.contains(id);
}

// An empty result means the edit may go ahead; otherwise the text is the reason to show.
std::optional<QString> AppModel::editRefusal(const QString& id) const
{
    if (!SessionStore::isValidId(id))
        return tr("找不到这条录音了。");
    if (recorder_->isRecording(id))
        return tr("这条录音还在录，录完才能改转写稿。");
    if (jobs_.contains(id))
        return tr("这条录音正在转写或整理（%1），做完才能改转写稿。").arg(jobs_.value(id).status);
    return std::nullopt;
}

// The callback changes a copy of the stored edits and sees the paragraphs as they are before
// edits. It should not keep a reference to them after it returns, since the cache may replace
// them.
std::optional<QString> AppModel::editTranscript(const QString& id, const EditChange& change)
{
    if (auto refused = editRefusal(id))
        return refused;
    const TranscriptEdits stored{store_.edits(id)};
    TranscriptEdits edits = stored;
    change(edits, transcript(id)->beforeEdits);
    // An unchanged set ends here, with no write and no refresh.
    if (edits == stored)
        return std::nullopt;
    if (const auto failed = store_.saveEdits(edits.edits, id))
        return tr("这段没有存下：%1").arg(*failed);
    AppLog::info(u"transcript "_s + id + u": hand edits "_s +
                 QString::number(TranscriptEdits::effective(stored.edits).size()) + u" → "_s +
                 QString::number(TranscriptEdits::effective(edits.edits).size()));
    afterTranscriptEdit(id);
    return std::nullopt;
}

// Replaces the whole stored set without comparing, so saving an identical set still triggers the
// refresh.
std::optional<QString> AppModel::setTranscriptEdits(const QString& id, const TranscriptEdits& edits)
{
    if (auto refused = editRefusal(id))
        return refused;
    if (const auto failed = store_.saveEdits(edits.edits, id))
        return tr("这段没有存下：%1").arg(*failed);
    afterTranscriptEdit(id);
    return std::nullopt;
}

// Call only after the edits are saved: the refresh reads the transcript again through the changed
// file stamp.
void AppModel::afterTranscriptEdit(const QString& id)
{
    raiseRevision();
    refreshOutputs(id);
    refreshTranslation(id);
}
