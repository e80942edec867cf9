// The writing and polishing stages of a report run: chapters and question windows
// side by side, then gap fills, assembly, the editor review and the last touches.

#include "ai/TaskGroup.h"
#include "library/TranscriptTime.h"
#include "report/ReportCheck.h"
#include "report/ReportCoding.h"
#include "report/ReportCounts.h"
#include "report/ReportGaps.h"
#include "report/ReportJSON.h"
#include "report/ReportLabels.h"
#include "report/ReportPrompts.h"
#include "report/ReportReview.h"
#include "report/ReportRun.h"
#include "summary/Summarizer.h"
#include "summary/SummaryPlan.h"
#include "vocabulary/ReplacementRules.h"

#include <QHash>

#include <limits>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Chapter and question jobs run in the same task group, so they share one result type. A job fills
// at most one member; both stay empty when neither attempt gave a readable draft.
struct JobResult {
    std::optional<ReportChapterDraft> chapter;
    std::optional<ReportQADraft> qa;
};

}  // namespace

// Cuts chapters and question segments into pieces that fit the limit, asks the model about them in
// batches, then puts the chapter drafts back together in outline order. Question drafts stay in
// qaDrafts, slot for slot with windows, until polishingStage merges them.
QCoro::Task<> ReportRun::writingStage()
{
    const qint64 limit = std::min(budget, ReportBuilder::pieceLimit);
    std::vector<std::vector<std::vector<TranscriptParagraph>>> pieces;
    for (const ReportChapter& c : outline.chapters) {
        // The model reads a little past the chapter's end; the block times it returns are clamped
        // to the chapter's real bounds during assembly.
        const auto seen = ReportCheck::paragraphs(paragraphs, c.start, c.end + ReportBuilder::chapterOverlap);
        // A chapter without paragraphs still pushes an empty list, so that pieces[c] keeps
        // matching outline.chapters[c]. It simply produces no job.
        pieces.push_back(seen.empty() ? std::vector<std::vector<TranscriptParagraph>>{}
                                      : SummaryPlan::split(seen, limit));
    }
    windows.clear();
    for (size_t i = 0; i < outline.qaSegments.size(); ++i) {
        const double from = outline.qaSegments[i].first;
        // A segment runs up to the start of the next one, and the last has no upper bound. Starts
        // of 600 and 1500 give 600 to 1500 and 1500 to infinity.
        const double to = i + 1 < outline.qaSegments.size() ? outline.qaSegments[i + 1].first
                                                            : std::numeric_limits<double>::infinity();
        for (auto& w : ReportCheck::pieces(paragraphs, limit, from, to, ReportBuilder::windowSpan))
            windows.emplace_back(int(i), std::move(w));
    }
    // Jobs: (chapter, piece) first, then (-1, window).
    std::vector<std::pair<int, int>> jobs;
    for (size_t c = 0; c < pieces.size(); ++c)
        for (size_t p = 0; p < pieces[c].size(); ++p)
            jobs.emplace_back(int(c), int(p));
    for (size_t w = 0; w < windows.size(); ++w)
        jobs.emplace_back(-1, int(w));
    // One slot per window, empty until its job delivers; polishingStage skips those still empty.
    qaDrafts.assign(windows.size(), std::nullopt);
    // Keyed by (chapter, piece), so walking the map gives the pieces in transcript order whatever
    // order the jobs finish in.
    std::map<std::pair<int, int>, ReportChapterDraft> drafts;

    const int n = int(jobs.size());
    report(ReportProgress::writing(0, n));
    int done = 0;
    // A batch must finish before the next one starts: 7 jobs with parallel at 3 run as 0 to 2, 3
    // to 5, then 6. The step is parallel itself, so it has to be at least 1.
    for (int first = 0; first < n; first += parallel) {
        TaskGroup<JobResult> group(cancel);
        for (int j = first; j < std::min(n, first + parallel); ++j) {
            const auto [c, p] = jobs[size_t(j)];
            if (c >= 0) {
                // The piece holds pointers into outline and pieces, which are read only while the
                // prompt is built; the task carries the finished string.
                const ReportPrompts::ChapterPiece piece{c + 1, &outline.chapters[size_t(c)], p,
                                                        int(pieces[size_t(c)].size()), &pieces[size_t(c)][size_t(p)]};
                const QString prompt = ReportPrompts::chapter(piece, english, month, outline, terms);
                group.start(j, [this, prompt](CancelToken t) -> QCoro::Task<JobResult> {
                    // An unreadable reply is asked for once more. An exception from the call is
                    // not caught here, unlike in the gap fills, where a failed call only costs the
                    // improvement.
                    for (int attempt = 0; attempt < 2; ++attempt)
                        if (auto draft = ReportParse::chapter(co_await ask(prompt, t)))
                            co_return JobResult{std::move(draft), std::nullopt};
                    co_return JobResult{};
                });
            } else {
                const auto& [segment, window] = windows[size_t(p)];
                const QString prompt =
                    ReportPrompts::questions(outline.qaSegments[size_t(segment)].second, window, outline, terms);
                // Question times are checked against this window, widened by the margin on both
                // sides, rather than against the whole recording.
                const double from = window.front().start - ReportCheck::timeMargin;
                const double to = window.back().end + ReportCheck::timeMargin;
                group.start(j, [this, prompt, from, to](CancelToken t) -> QCoro::Task<JobResult> {
                    for (int attempt = 0; attempt < 2; ++attempt)
                        if (auto draft = ReportParse::qa(co_await ask(prompt, t))) {
                            for (ReportQAItem& item : draft->items)
                                item.time = ReportCheck::time(item.time, from, to);
                            co_return JobResult{std::nullopt, std::move(draft)};
                        }
                    co_return JobResult{};
                });
            }
        }
        // Results arrive as they finish, so the job number given to start is what leads back to
        // the chapter piece or window.
        while (auto finished = co_await group.next()) {
            const auto [c, p] = jobs[size_t(finished->first)];
            if (c < 0)
                qaDrafts[size_t(p)] = std::move(finished->second.qa);
            else if (finished->second.chapter)
                drafts[{c, p}] = std::move(*finished->second.chapter);
            // This also throws when the run was cancelled, so each finished job is a point where
            // the stage can stop.
            report(ReportProgress::writing(++done, n));
        }
    }

    for (size_t c = 0; c < outline.chapters.size(); ++c) {
        ReportChapter& chapter = outline.chapters[c];
        std::vector<ReportBlock> blocks;
        // Chapter 2 in two pieces has the keys (1, 0) and (1, 1), so its blocks are joined in that
        // order. Tools, open points and corrections are appended to the run's shared lists, which
        // polishingStage reads.
        for (const auto& [key, draft] : drafts) {
            if (key.first != int(c))
                continue;
            for (const ReportBlock& b : draft.blocks)
                blocks.push_back(ReportCheck::clampTimes(b, chapter.start, chapter.end));
            tools.insert(tools.end(), draft.tools.begin(), draft.tools.end());
            openPoints.insert(openPoints.end(), draft.openPoints.begin(), draft.openPoints.end());
            corrections.insert(corrections.end(), draft.corrections.begin(), draft.corrections.end());
        }
        chapter.blocks = ReportCheck::tidy(blocks, english);
    }
}

namespace {

// Takes the list by value, so the run's own tools and open points keep their times as they were.
template <class T>
std::vector<T> timesWithin(std::vector<T> list, double duration)
{
    for (T& x : list)
        x.time = ReportCheck::time(x.time, 0, duration);
    return list;
}

}  // namespace

// Needs writingStage to have run, since it reads its blocks, windows and qaDrafts. The order
// matters: gaps are filled before the chapters are copied into the report, corrections are applied
// before the editor sees it, and counts and quotation marks come last so that they cover the
// editor's changes too.
QCoro::Task<Report> ReportRun::polishingStage()
{
    // Gaps, on the corrections as the writing left them (the outline's, then the chapters').
    const std::vector<ReportCorrection> gapCorrections = ReportCheck::uniqueCorrections(corrections);
    // Each entry keeps its chapter index, because chapters that need no fill are left out and
    // positions no longer match.
    std::vector<std::pair<size_t, std::vector<ReportGap>>> gapList;
    for (size_t c = 0; c < outline.chapters.size(); ++c) {
        const ReportChapter& chapter = outline.chapters[c];
        if (chapter.blocks.empty())
            continue;
        // Title and lede count as written text too, so what they already mention is part of the
        // comparison.
        const QString written = ReportGaps::text(chapter.blocks) + u"\n"_s + chapter.title + u"\n"_s + chapter.lede;
        auto gaps = ReportGaps::find(ReportCheck::paragraphs(paragraphs, chapter.start, chapter.end), written,
                                     gapCorrections);
        // Too few gaps are not worth a call; above the maximum, the list is cut from its end.
        if (gaps.size() < size_t(ReportGaps::minimum))
            continue;
        gaps.resize(std::min(gaps.size(), size_t(ReportGaps::maximum)));
        gapList.emplace_back(c, std::move(gaps));
    }
    const int g = int(gapList.size());
    // The extra step is the editor review. With 3 gap fills the progress runs from 0 of 4 to 3 of
    // 4, and the review brings it to 4 of 4.
    report(ReportProgress::polishing(0, g + 1));
    int done = 0;
    for (int first = 0; first < g; first += parallel) {
        TaskGroup<std::optional<std::vector<ReportBlock>>> group(cancel);
        for (int e = first; e < std::min(g, first + parallel); ++e) {
            const auto& [c, gaps] = gapList[size_t(e)];
            const QString prompt = ReportPrompts::gapFill(outline.chapters[c], gaps, gapCorrections, terms);
            group.start(e, [this, prompt](CancelToken t) -> QCoro::Task<std::optional<std::vector<ReportBlock>>> {
                // A gap fill that fails leaves the chapter as it was.
                for (int attempt = 0; attempt < 2; ++attempt) {
                    ReportReply reply;
                    try {
                        reply = co_await ask(prompt, t);
                    } catch (const RequestCancelled&) {
                        // Cancelling must get out: the catch-all below would turn it into a fill
                        // without a result, and the run would carry on.
                        throw;
                    } catch (...) {
                        // A failed call ends the fill at once; only a reply that cannot be parsed
                        // leads to the second attempt.
                        co_return std::nullopt;
                    }
                    if (auto blocks = ReportParse::blocks(reply))
                        co_return blocks;
                }
                co_return std::nullopt;
            });
        }
        while (auto finished = co_await group.next()) {
            // Two lookups: the job number is a position in gapList, whose entry holds the
            // chapter's index.
            ReportChapter& chapter = outline.chapters[gapList[size_t(finished->first)].first];
            if (finished->second) {
                std::vector<ReportBlock> blocks;
                for (const ReportBlock& b : *finished->second)
                    blocks.push_back(ReportCheck::clampTimes(b, chapter.start, chapter.end));
                blocks = ReportCheck::tidy(blocks, english);
                // The new blocks are clamped and tidied before the comparison, so the decision is
                // made on exactly what would be stored. If they are turned down, the old blocks
                // stay.
                if (ReportGaps::accepts(chapter.blocks, blocks))
                    chapter.blocks = std::move(blocks);
            }
            report(ReportProgress::polishing(++done, g + 1));
        }
    }

    // The question-and-answer section.
    std::optional<ReportQA> qa;
    if (outline.qaStart) {
        std::vector<ReportQAItem> items;
        QHash<QString, int> segmentOf;
        for (size_t w = 0; w < windows.size(); ++w) {
            if (!qaDrafts[w])
                continue;
            const ReportQADraft& draft = *qaDrafts[w];
            for (const ReportQAItem& item : draft.items) {
                items.push_back(item);
                // The first window to hold a question decides its segment. Windows were built
                // segment by segment, so a question repeated later stays with the earlier segment.
                if (!segmentOf.contains(item.question))
                    segmentOf.insert(item.question, windows[w].first);
            }
            tools.insert(tools.end(), draft.tools.begin(), draft.tools.end());
            openPoints.insert(openPoints.end(), draft.openPoints.begin(), draft.openPoints.end());
            corrections.insert(corrections.end(), draft.corrections.begin(), draft.corrections.end());
        }
        std::vector<std::pair<ReportQAItem, int>> paired;
        for (ReportQAItem& item : ReportCheck::mapTags(ReportCheck::mergeQuestions(items), outline.qaTopics)) {
            // Merging returns items without their window, so the segment is looked up by the
            // question's text; -1 marks a text that was not recorded above.
            const int segment = segmentOf.value(item.question, -1);
            paired.emplace_back(std::move(item), segment);
        }
        auto segments = ReportCheck::segments(outline.qaSegments, paired);
        // Without segments qa stays unset, so the report has no section rather than an empty one.
        if (!segments.empty()) {
            QStringList tags;
            for (const QString& topic : outline.qaTopics) {
                // Only topics that some item carries become tags, in the outline's order, so each
                // tag a reader can pick matches at least one question.
                const bool used = std::any_of(segments.begin(), segments.end(), [&](const ReportQASegment& s) {
                    return std::any_of(s.items.begin(), s.items.end(), [&](const ReportQAItem& i) {
                        return i.tags && i.tags->contains(topic);
                    });
                });
                if (used)
                    tags << topic;
            }
            qa = ReportQA{*outline.qaStart, {}, std::move(segments), tags};
        }
    }

    // Works on the full corrections list, not on gapCorrections, because the question windows have
    // added theirs since that copy was made.
    auto [allCorrections, notesAfter] = ReportTerms::apply(verdicts, corrections, outline.notes, english);
    const ReportLabels labels{language};
    Report r;
    r.navTitle = outline.navTitle;
    // Falls back from the outline's title to the summary's, then to a fixed label. It must be set
    // before the lede, which may fall back to it.
    r.title = !outline.title.isEmpty() ? outline.title : Summarizer::title(summary).value_or(labels.recap());
    // The page describes the report with its lede: never empty once there is an outline.
    r.lede = !outline.lede.isEmpty() ? outline.lede : !outline.thesis.isEmpty() ? outline.thesis : Highlight::plain(r.title);
    r.occasion = outline.occasion;
    r.tags = outline.tags;
    r.chapters = outline.chapters;
    r.qa = std::move(qa);
    r.closing = outline.closing;
    r.recordedAt = recordedAt;
    r.duration = duration;
    r.summaryDigest = contentDigest(summary);
    r.model = client.profile().model;
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds: 10:20:30.456 is stored as 10:20:30.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    r.createdAt = now;
    r.version = 2;
    // Thesis and lede stand in for each other when one is empty.
    r.thesis = !outline.thesis.isEmpty() ? outline.thesis : outline.lede;
    r.notes = notesAfter;
    r.highlights = outline.highlights;
    r.tools = ReportCheck::mergeTools(timesWithin(tools, duration), ReportCheck::maxTools);
    r.openPoints = ReportCheck::mergeOpenPoints(timesWithin(openPoints, duration), ReportCheck::maxOpenPoints);
    r.corrections = ReportCheck::uniqueCorrections(allCorrections);
    r.ending = outline.ending;
    r.language = WriteLanguages::code(language);
    r.correctionsHandled = false;

    // Runs only once corrections and all texts are in the report, as it works from the report's
    // own list.
    r = r.applyingOwnCorrections([](const std::vector<ReplacementRule>& rules, const QString& text) {
        return ReplacementRules::apply(rules, text);
    });

    // The editor review: a failing call leaves the report as it is.
    QString reply;
    bool reviewed = false;
    try {
        // The skeleton is taken after the corrections, so the editor reads the corrected wording,
        // and its numbers fit the same r that the edits are applied to.
        reply = (co_await ask(ReportPrompts::editorReview(ReportReview::skeleton(r), language), cancel)).text;
        reviewed = true;
    } catch (const RequestCancelled&) {
        throw;
    } catch (...) {
    }
    if (reviewed)
        r = ReportReview::apply(ReportReview::edits(reply), r);
    // Reported whether or not the review succeeded, so the progress reaches its end either way.
    report(ReportProgress::polishing(g + 1, g + 1));

    // Comes after the review, which may still have dropped blocks or highlights or reworded
    // titles.
    r = ReportCounts::fix(r);
    const WriteLanguage lang = language;
    r = r.mapTexts({}, [lang](const QString& text) { return WriteLanguages::localizeQuotes(text, lang); });
    co_return r;
}
