#include "report/ReportBuilder.h"

#include "ai/LLMStream.h"
#include "ai/TaskGroup.h"
#include "base/Graphemes.h"
#include "library/TranscriptTexts.h"
#include "library/TranscriptTime.h"
#include "report/ReportCheck.h"
#include "report/ReportError.h"
#include "report/ReportPrompts.h"
#include "report/ReportRun.h"
#include "summary/Prompts.h"
#include "summary/SummaryPlan.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <memory>

using namespace Qt::StringLiterals;

QString ReportBuilder::systemPrompt(WriteLanguage language)
{
    return Prompts::systemPrompt(language) + ReportPrompts::jsonOnly();
}

QString ReportBuilder::monthText(const QDateTime& date) { return ReportMonth::text(date); }

bool ReportBuilder::hasDistinctSpeakers(const std::vector<TranscriptParagraph>& paragraphs, double from)
{
    QSet<QString> labels;
    for (const TranscriptParagraph& p : paragraphs) {
        if (p.start < from - 1)
            continue;
        if (const auto label = ReportCheck::speakerLabel(p.text)) {
            labels.insert(*label);
            if (labels.size() >= 2)
                return true;
        }
    }
    return false;
}

QCoro::Task<Report> ReportBuilder::run(QString summary, std::vector<TranscriptParagraph> paragraphs,
                                       QStringList terms, QString outline, QDateTime recordedAt, double duration,
                                       ProgressHandler progress, CancelToken cancel) const
{
    // Everything of `this` is copied before the first suspension.
    ReportRun run(client);
    run.progress = std::move(progress);
    run.language = language;
    run.cancel = cancel;
    run.summary = std::move(summary);
    run.paragraphs = std::move(paragraphs);
    run.terms = std::move(terms);
    run.userOutline = std::move(outline);
    run.recordedAt = std::move(recordedAt);
    run.duration = duration;

    run.system = systemPrompt(language);
    run.budget = SummaryPlan::budget(client.profile().contextTokens);
    run.lines = Transcript::stampedLines(run.paragraphs);
    run.month = monthText(run.recordedAt);
    run.english = WriteLanguages::isNonChinese(language);
    run.parallel = std::max(1, client.parallelCalls());

    const qint64 total = SummaryPlan::estimateTokens(run.lines) + SummaryPlan::estimateTokens(run.summary);
    if (run.budget < total)
        co_await run.notesStage();
    co_await run.outlineStage();
    co_await run.writingStage();
    co_return co_await run.polishingStage();
}

QCoro::Task<ReportReply> ReportRun::ask(QString user, CancelToken token) const
{
    const LLMClient::Reply reply = co_await client.reply(system, std::move(user), false, std::move(token));
    co_return ReportReply{reply.text, reply.cutOff};
}

QCoro::Task<> ReportRun::notesStage()
{
    const auto parts = SummaryPlan::split(paragraphs, std::min(budget, ReportBuilder::notesPartLimit));
    const int n = int(parts.size());
    QStringList texts(n);
    report(ReportProgress::notes(0, n));
    int done = 0;
    for (int first = 0; first < n; first += parallel) {
        TaskGroup<QString> group(cancel);
        for (int i = first; i < std::min(n, first + parallel); ++i) {
            const auto& part = parts[size_t(i)];
            const QString range = Transcript::stamp(part.front().start) + u"–"_s + Transcript::stamp(part.back().end);
            const QString prompt = ReportPrompts::partNotes(range, Transcript::stampedLines(part), terms);
            group.start(i, [this, prompt](CancelToken t) -> QCoro::Task<QString> {
                // Notes of a part are notes however they end.
                co_return (co_await ask(prompt, t)).text;
            });
        }
        while (auto finished = co_await group.next()) {
            texts[finished->first] = finished->second;
            report(ReportProgress::notes(++done, n));
        }
    }
    notes = texts.join(u'\n');
}

namespace {

// One streamed outline attempt: the reply read into an outline, or nothing.
QCoro::Task<std::optional<ReportOutline>> outlineAttempt(const ReportRun& run, QString user)
{
    std::unique_ptr<LLMStream> stream(run.client.stream(run.system, user, run.client.profile().deepThinking));
    const int hook = run.cancel.onCancel([s = QPointer<LLMStream>(stream.get())] {
        if (s)
            s->cancel();
    });
    const auto unhook = qScopeGuard([&] { run.cancel.forget(hook); });
    QString reply;
    qint64 reasoning = 0;
    while (const auto delta = co_await stream->next()) {
        switch (delta->kind) {
        case StreamDelta::Kind::text:
            reply += delta->text;
            break;
        case StreamDelta::Kind::reasoning: {
            const qint64 before = reasoning / ReportBuilder::reasoningStep;
            reasoning += Graphemes::count(delta->text);
            if (reasoning / ReportBuilder::reasoningStep != before)
                run.report(ReportProgress::outline(reasoning));
            break;
        }
        case StreamDelta::Kind::restart:
            reply.clear();
            break;
        }
    }
    co_return ReportParse::outline(ReportReply{reply, stream->cutOff()}, run.duration);
}

}  // namespace

QCoro::Task<> ReportRun::outlineStage()
{
    // The term check runs beside the outline as one child that never fails the run.
    const auto candidates = ReportTerms::candidates(paragraphs, ReportTerms::candidateLimit);
    const QStringList slides = ReportTerms::slideWords(paragraphs);
    TaskGroup<std::vector<ReportTermVerdict>> check(cancel);
    if (!candidates.empty() && !client.profile().isLocalAI()) {
        const QString prompt = ReportPrompts::termCheck(candidates, slides, terms, summary);
        check.start(0, [this, prompt, candidates](CancelToken t) -> QCoro::Task<std::vector<ReportTermVerdict>> {
            QString reply;
            try {
                reply = (co_await ask(prompt, t)).text;
            } catch (const RequestCancelled&) {
                throw;
            } catch (...) {
                co_return std::vector<ReportTermVerdict>{};
            }
            QSet<QString> words;
            for (const ReportTermCandidate& c : candidates)
                words.insert(c.word.toLower());
            std::vector<ReportTermVerdict> kept;
            for (const ReportTermVerdict& v : ReportTerms::verdicts(reply))
                if (words.contains(v.word.toLower()))
                    kept.push_back(v);
            co_return kept;
        });
    }

    const QString user = ReportPrompts::outline(Transcript::clock(duration), month, userOutline, terms, summary,
                                                 notes ? &*notes : nullptr, lines);
    std::optional<ReportOutline> read;
    std::exception_ptr failure;
    try {
        report(ReportProgress::outline(0));
        for (int attempt = 0; attempt < 2 && !read; ++attempt)
            read = co_await outlineAttempt(*this, user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || !read) {
        co_await check.cancelAndWait();
        if (failure)
            std::rethrow_exception(failure);
        throw ReportError(ReportError::Kind::badOutline);
    }
    outline = std::move(*read);

    if (client.profile().isLocalAI() && outline.qaStart && !ReportBuilder::hasDistinctSpeakers(paragraphs, *outline.qaStart)) {
        outline.qaStart.reset();
        outline.qaSegments.clear();
        if (!outline.chapters.empty())
            outline.chapters.back().end = std::max(duration, outline.chapters.back().end);
    }
    const size_t keep = size_t(ReportCheck::highlightLimit(int(outline.chapters.size())));
    if (outline.highlights.size() > keep)
        outline.highlights.resize(keep);

    if (const auto result = co_await check.next())
        verdicts = result->second;
    auto [kept, notesAfter] = ReportTerms::apply(verdicts, outline.corrections, outline.notes, english);
    outline.corrections = std::move(kept);
    outline.notes = std::move(notesAfter);
    cancel.throwIfCancelled();
}
