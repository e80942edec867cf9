// Fixing one misheard word everywhere in a recording, and keeping the fix as a rule.

#include "app/model/AppModel.h"

#include "library/Replace.h"
#include "library/SessionStore.h"
#include "library/TranscriptEdits.h"
#include "report/ReportCoding.h"
#include "services/Recorder.h"

#include <algorithm>

// Counts and corrects a misheard word across one recording's texts, and can keep the correction as
// a rule. Counting looks at the readable paragraphs, the summary and the title; replacing works on
// the cleanup state, the saved edits, the summary, a report that belongs to it, and the title.
// Report, summary and title are saved separately, so one that fails leaves its old text and the
// next is still tried. Adding a rule is a separate step that replaceEverywhere does not take, and
// it refreshes the outputs of all recordings.
qsizetype AppModel::matchCount(const QString& find, const QString& id)
{
    const auto meta = SessionStore::isValidId(id) ? store_.meta(id) : std::nullopt;
    if (!meta)
        return 0;
    QStringList texts;
    for (const TranscriptParagraph& p : transcript(id)->readable)
        texts.append(p.text);
    texts.append(store_.summary(id).value_or(QString()));
    texts.append(meta->title);
    return Replace::count(find, texts);
}

std::optional<QString> AppModel::replaceEverywhere(const QString& find, const QString& replacement, const QString& id)
{
    // A search text without variants gives the same empty answer as a finished replacement; a
    // returned string is a message saying why nothing was replaced.
    if (Replace::variants(find).isEmpty())
        return std::nullopt;
    // A running transcription, summary or report writes these files too.
    if (recorder_->isRecording(id))
        return tr("这条录音还在录，录完再替换。");
    if (jobs_.contains(id))
        return tr("这条录音正在转写或整理（%1），做完再替换。").arg(jobs_.value(id).status);
    if (reportJobs_.contains(id))
        return tr("这条录音的报告正在生成，做完再替换。");
    auto meta = SessionStore::isValidId(id) ? store_.meta(id) : std::nullopt;
    if (!meta)
        return tr("找不到这条录音了。");

    cleaners_.remove(id);  // a live proofreader would write the old wording back

    const auto paragraphs =
        Transcript::paragraphs(store_.transcript(id), Transcript::paragraphMaxChars, Transcript::paragraphGap);
    // A recording without a cleanup state starts from an empty one. The stored transcript segments
    // are only read here; the correction is laid over them.
    store_.saveCleaned(Replace::applyToCleanup(find, replacement, store_.cleaned(id).value_or(CleanupState{}),
                                               paragraphs),
                       id);

    TranscriptEdits edits{store_.edits(id)};
    // Edits that change nothing are not worth a rewrite, so the file is saved only if at least one
    // has an effect.
    if (std::any_of(edits.edits.begin(), edits.edits.end(), [](const ParagraphEdit& e) { return !e.isNoOp(); })) {
        edits.replace(find, replacement);
        store_.saveEdits(edits.edits, id);
    }

    if (const auto summary = store_.summary(id)) {
        const QString newSummary = Replace::apply(find, replacement, *summary);
        // Only a report made from this very summary follows it; the report goes first.
        if (auto report = store_.report(id); report && report->summaryDigest == contentDigest(*summary)) {
            Report replaced = report->replacing(find, replacement);
            // currentReport accepts a report only if this digest matches the stored summary, so it
            // has to be taken from the new wording.
            replaced.summaryDigest = contentDigest(newSummary);
            try {
                store_.saveReport(replaced, id);
            } catch (const SessionStoreError&) {
                // The old report stays.
            }
        }
        try {
            store_.saveSummary(newSummary, id);
        } catch (const SessionStoreError&) {
            // The old summary stays.
        }
    }

    if (Replace::contains(find, meta->title)) {
        meta->title = Replace::apply(find, replacement, meta->title);
        try {
            store_.save(*meta);
        } catch (const SessionStoreError&) {
            // The old title stays.
        }
    }

    // These come after the saves because refreshOutputs reads the record back from the store.
    refreshReportPage(id);
    refreshOutputs(id);
    reloadSessions();
    raiseRevision();
    return std::nullopt;
}

void AppModel::addReplacementRule(const QString& find, const QString& replacement)
{
    // The member is assigned first, since the save on the next line writes what it holds.
    assignReplacementRules(ReplacementRules::adding(find, replacement, replacementRules_));
    ReplacementRules::save(replacementRules_, ReplacementRules::fileURL(dataRoot()));
    addVocabulary({replacement}, VocabularySource::replace);
    refreshAllOutputs();
    reloadSessions();
    raiseRevision();
}
