/*
 * Asks the language model for a summary, either once or, when SummaryPlan splits the transcript,
 * for notes on each part and then for one merged text. Parts go out in batches, and a batch has to
 * end before the next one starts. The last request is read delta by delta and feeds the progress
 * and text handlers. The two title functions work on finished Markdown and look for the same
 * heading line.
 */
#include "summary/Summarizer.h"

#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "ai/NextSignal.h"
#include "base/Graphemes.h"
#include "base/TextTrim.h"
#include "library/TranscriptTexts.h"
#include "library/TranscriptTime.h"
#include "summary/Marks.h"
#include "summary/Prompts.h"
#include "summary/SummaryError.h"
#include "summary/SummaryPlan.h"

#include <QElapsedTimer>
#include <QObject>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What makes a reply that ended without an error unusable: cut off at the length
// limit, or nothing but white space. Null when it can be used.
std::exception_ptr unusable(const LLMStream& stream, const QString& text)
{
    // Checked first, so a reply cut off before it held any text counts as cut off, not as empty.
    if (stream.cutOff())
        return std::make_exception_ptr(SummaryError(SummaryError::Kind::cutOff));
    if (text.trimmed().isEmpty())
        return std::make_exception_ptr(LLMError::empty());
    return nullptr;
}

// The part requests of one batch, side by side. Each reply is read as it
// arrives; the first failure cancels the others. ended() comes on a later turn
// of the event loop, from a clean stack.
class PartBatch : public QObject {
    Q_OBJECT

public:
    PartBatch(const LLMClient& client, const QString& system, const QStringList& prompts,
              std::function<void(qsizetype)> finishedOne)
        : replies(prompts.size()), texts_(prompts.size()), left_(prompts.size()), finishedOne_(std::move(finishedOne))
    {
        // `replies` and `texts_` already have one slot per prompt here, and the captured `i` ties
        // a stream to its slot, whichever reply ends first.
        for (qsizetype i = 0; i < prompts.size(); ++i) {
            streams_.emplace_back(client.stream(system, prompts[i], false));
            connect(streams_.back().get(), &LLMStream::received, this, [this, i] { consume(i); });
        }
    }

    bool isOver() const { return over_; }

    QStringList replies;
    std::exception_ptr error;

signals:
    void ended();

private:
    void consume(qsizetype i)
    {
        LLMStream* stream = streams_[size_t(i)].get();
        if (over_ || !stream)
            return;
        for (const StreamDelta& delta : stream->take()) {
            // A restart throws away what this part has gathered, since the reply begins again;
            // reasoning deltas are passed over.
            if (delta.kind == StreamDelta::Kind::text)
                texts_[i] += delta.text;
            else if (delta.kind == StreamDelta::Kind::restart)
                texts_[i].clear();
        }
        if (!stream->atEnd())
            return;
        if (stream->error())
            return fail(stream->error());
        if (const std::exception_ptr e = unusable(*stream, texts_[i]))
            return fail(e);
        replies[i] = texts_[i];
        streams_[size_t(i)].reset();
        --left_;
        // Runs before end(), so the caller has reported the last part before it resumes.
        finishedOne_(i);
        if (left_ == 0)
            end();
    }

    void fail(std::exception_ptr e)
    {
        // Set before end(), so that the caller finds it when ended() wakes it.
        error = e;
        streams_.clear();  // cancels the requests still running
        end();
    }

    void end()
    {
        // The flag stops further reading at once, while the signal waits for the event loop. The
        // resumed caller destroys this batch, which must not happen while one of its own methods
        // is still on the stack.
        over_ = true;
        QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
    }

    std::vector<std::unique_ptr<LLMStream>> streams_;
    QStringList texts_;
    qsizetype left_;
    std::function<void(qsizetype)> finishedOne_;
    bool over_ = false;
};

bool hasIdeograph(const QString& text)
{
    // Whole code points are needed because a QString holds UTF-16 units. Only U+4E00 to U+9FFF
    // count: kana and the rarer ideographs beyond that block do not.
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

}  // namespace

// The arguments are taken by value and so live in the coroutine's frame. After the copies below
// only static members are used, so the Summarizer itself need not outlive the task.
QCoro::Task<QString> Summarizer::summarize(std::vector<TranscriptParagraph> paragraphs, double duration,
                                           QStringList terms, std::vector<Mark> marks, QString outline,
                                           ProgressHandler progress, TextHandler onText) const
{
    // Everything of `this` is copied before the first suspension.
    const LLMClient llm = client;
    const SummaryTemplate chosen = summaryTemplate;
    const bool english = WriteLanguages::isNonChinese(language);
    const QString system = Prompts::systemPrompt(language);
    const QString length = Transcript::clock(duration);
    const auto parts = SummaryPlan::parts(paragraphs, SummaryPlan::budget(llm.profile().contextTokens));

    QString user;
    if (!parts) {
        user = Prompts::singlePrompt(chosen.instructionFor(english), length, Outline::section(outline, english),
                                     Marks::section(marks, english), terms, Transcript::stampedLines(paragraphs),
                                     english);
    } else {
        const int n = int(parts->size());
        progress(Progress{Progress::Kind::part, 0, n, 0});
        QStringList notes;
        int finished = 0;
        // At least 1, or the loop below would not move on. Seven parts with three parallel calls
        // go out as 3, 3 and 1.
        const int batchSize = std::max(1, llm.parallelCalls());
        for (int first = 0; first < n; first += batchSize) {
            QStringList prompts;
            for (int i = first; i < std::min(n, first + batchSize); ++i) {
                const std::vector<TranscriptParagraph>& part = (*parts)[size_t(i)];
                const QString range =
                    Transcript::stamp(part.front().start) + u"–"_s + Transcript::stamp(part.back().end);
                // A part from 600 to 1200 s gets the marks from 570 to 1230 s, so a mark close to
                // a cut can go to both neighbouring parts.
                const auto partMarks =
                    Marks::within(marks, part.front().start - marksMargin, part.back().end + marksMargin);
                prompts.append(Prompts::partPrompt(i + 1, n, range, Marks::partSection(partMarks, english), terms,
                                                   Transcript::stampedLines(part), english));
            }
            // The callback refers to `finished`, `n` and `progress` in this frame, which outlives
            // the batch.
            auto batch = std::make_unique<PartBatch>(llm, system, prompts, [&](qsizetype) {
                ++finished;
                progress(Progress{Progress::Kind::part, finished, n, 0});
            });
            // The coroutine sleeps here until the batch has all its replies or its first failure;
            // `error` tells which.
            if (!batch->isOver())
                co_await nextSignal(batch.get(), &PartBatch::ended);
            if (batch->error)
                std::rethrow_exception(batch->error);
            // The replies are in prompt order, not in order of arrival, so the notes follow the
            // recording.
            notes.append(batch->replies);
        }
        // The merge gets the outline, which the part prompts went without, and all the marks
        // again.
        user = Prompts::mergePrompt(chosen, notes, length, marks, outline, english);
    }

    // Deep thinking applies to this last request only; the part requests pass false.
    const bool deep = llm.profile().deepThinking;
    progress(deep ? Progress{Progress::Kind::thinking, 0, 0, 0} : Progress{});
    std::unique_ptr<LLMStream> stream(llm.stream(system, user, deep));
    QString text;
    qint64 reasoning = 0;
    QElapsedTimer sinceUpdate;  // invalid: the distant past
    while (const auto delta = co_await stream->next()) {
        switch (delta->kind) {
        case StreamDelta::Kind::text:
            // The first text moves the report from thinking to writing. As a restart empties
            // `text`, the report comes again after one.
            if (text.isEmpty())
                progress(Progress{});
            text += delta->text;
            // The handler gets the whole text so far, not the new piece, and at most about every
            // 100 ms. The first piece goes out at once because the timer is still invalid.
            if (!sinceUpdate.isValid() || sinceUpdate.elapsed() > textInterval.count()) {
                sinceUpdate.start();
                onText(text);
            }
            break;
        case StreamDelta::Kind::reasoning: {
            const qint64 before = reasoning;
            reasoning += Graphemes::count(delta->text);
            // Reports when the count passes a multiple of 200: from 150 to 230 the quotient goes
            // from 0 to 1 and a report is sent, from 230 to 390 it stays 1 and none is.
            if (reasoning / thinkingStep != before / thinkingStep)
                progress(Progress{Progress::Kind::thinking, 0, 0, reasoning});
            break;
        }
        case StreamDelta::Kind::restart:
            // The reply starts over, so the caller is handed the empty text to drop what it was
            // given before.
            text.clear();
            onText(text);
            reasoning = 0;
            break;
        }
    }
    // Delivers the end of the text that the interval above may have held back. It runs before the
    // check, so the caller also sees the text of a reply that is then refused.
    onText(text);
    if (const std::exception_ptr e = unusable(*stream, text))
        std::rethrow_exception(e);
    co_return text;
}

std::optional<QString> Summarizer::title(const QString& summary)
{
    const QStringList lines = summary.split(u'\n', Qt::SkipEmptyParts);
    // A line of blanks counts as one of the three, here as in withTitle(). "## " headings do not
    // match, because a blank must follow the first "#".
    for (qsizetype i = 0; i < std::min<qsizetype>(3, lines.size()); ++i) {
        const QString line = trimSpacesAndTabs(lines[i]);
        if (!line.startsWith(u"# "_s))
            continue;
        const QString title = trimSpacesAndTabs(line.mid(2));
        if (title.isEmpty())
            return std::nullopt;
        // One ideograph is enough for the shorter limit, also in a mostly Latin title. The cut
        // counts graphemes, so no visible character is split.
        return Graphemes::prefix(title, hasIdeograph(title) ? 40 : 80);
    }
    return std::nullopt;
}

QString Summarizer::withTitle(const QString& summary, const QString& title)
{
    // Empty lines are kept in the list, unlike in title(), so that joining gives back the rest of
    // the summary unchanged.
    QStringList lines = summary.split(u'\n');
    int nonEmpty = 0;
    for (QString& line : lines) {
        if (line.isEmpty())
            continue;
        // The fourth non-empty line ends the search, and the summary is returned as it came.
        if (++nonEmpty > 3)
            break;
        if (!trimSpacesAndTabs(line).startsWith(u"# "_s))
            continue;
        QString shown = title;
        // "\r\n" goes first, so that a pair becomes one blank instead of two.
        shown.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
        line = u"# "_s + trimSpacesAndTabs(shown);
        return lines.join(u'\n');
    }
    return summary;
}

#include "Summarizer.moc"
