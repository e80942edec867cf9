#pragma once

// Turns one recording's summary and transcript into a web report through a chain
// of model calls: notes on long transcripts, the outline (with the term check
// beside it), chapters and questions side by side, then gap fills, the editor
// review and the final touches. Reads and writes no file.

#include "ai/CancelToken.h"
#include "ai/LLMClient.h"
#include "library/TranscriptParagraph.h"
#include "report/Report.h"
#include "services/JobProgress.h"
#include "summary/WriteLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

struct ReportBuilder {
    using Progress = ReportProgress;
    using ProgressHandler = std::function<void(const Progress&)>;

    LLMClient client;
    WriteLanguage language = WriteLanguage::zh;

    ReportBuilder(LLMClient c, WriteLanguage l) : client(std::move(c)), language(l) {}

    static constexpr qint64 notesPartLimit = 12000;  // estimated tokens
    static constexpr qint64 pieceLimit = 14000;
    static constexpr double chapterOverlap = 90;  // seconds of the next chapter a chapter call sees
    static constexpr double windowSpan = 1800;    // the longest question window
    static constexpr qint64 reasoningStep = 200;  // characters between outline progress reports

    // The finished report, or the first error of a model call (ReportError::badOutline
    // for two unusable outlines; RequestCancelled when `cancel` was cancelled). No
    // request outlives the run. `progress` runs on the calling (main) thread.
    QCoro::Task<Report> run(QString summary, std::vector<TranscriptParagraph> paragraphs, QStringList terms,
                            QString outline, QDateTime recordedAt, double duration, ProgressHandler progress,
                            CancelToken cancel = {}) const;

    // The system prompt of every call of the run.
    static QString systemPrompt(WriteLanguage language);
    // Whether two different speaker labels start paragraphs from `from` − 1 s on.
    static bool hasDistinctSpeakers(const std::vector<TranscriptParagraph>& paragraphs, double from);
    static QString monthText(const QDateTime& date);
};
