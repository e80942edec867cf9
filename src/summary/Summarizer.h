#pragma once

#include "ai/LLMClient.h"
#include "library/Mark.h"
#include "library/TranscriptParagraph.h"
#include "summary/SummaryProgress.h"
#include "summary/SummaryTemplate.h"
#include "summary/WriteLanguage.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Writes one recording's summary with the language model: in one request when
// the transcript fits, else as notes on each part (a few parts side by side)
// merged into one summary. The final text streams back while it is written.
struct Summarizer {
    // What the caller is told while the summary is written.
    using Progress = SummaryProgress;
    using ProgressHandler = std::function<void(const Progress&)>;
    using TextHandler = std::function<void(const QString&)>;

    LLMClient client;
    SummaryTemplate summaryTemplate;
    WriteLanguage language = WriteLanguage::zh;  // set once the job has resolved it

    static constexpr double marksMargin = 30;        // seconds around a part for its marks
    static constexpr qint64 thinkingStep = 200;      // reasoning characters between reports
    static constexpr std::chrono::milliseconds textInterval{100};

    Summarizer(LLMClient llm, SummaryTemplate chosen) : client(std::move(llm)), summaryTemplate(std::move(chosen)) {}

    // The whole summary, or the client's error (a batch's other requests are then
    // cancelled). A reply cut off at the model's length limit throws SummaryError;
    // a part or summary without text throws LLMError::empty. Both handlers run on
    // the calling (main) thread, in order.
    QCoro::Task<QString> summarize(std::vector<TranscriptParagraph> paragraphs, double duration, QStringList terms,
                                   std::vector<Mark> marks, QString outline, ProgressHandler progress,
                                   TextHandler onText) const;

    // The text of a "# " line among the first three non-empty lines, cut to 40
    // characters when it holds a CJK ideograph, else 80.
    static std::optional<QString> title(const QString& summary);
    // The summary with the text of that "# " line replaced by `title` (its line breaks
    // made spaces); unchanged without such a line.
    static QString withTitle(const QString& summary, const QString& title);
};
