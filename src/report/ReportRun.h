#pragma once

// The working state of one report run, shared by its stages. Only the run's own
// task touches it; child tasks hand their results back through task groups.

#include "report/ReportBuilder.h"
#include "report/ReportParse.h"
#include "report/ReportTerms.h"

#include <optional>
#include <utility>
#include <vector>

struct ReportRun {
    explicit ReportRun(LLMClient c) : client(std::move(c)) {}

    ReportBuilder::ProgressHandler progress;
    LLMClient client;
    WriteLanguage language;
    CancelToken cancel;

    QString summary;
    std::vector<TranscriptParagraph> paragraphs;
    QStringList terms;
    QString userOutline;
    QDateTime recordedAt;
    double duration = 0;

    // Fixed at the start.
    QString system;
    qint64 budget = 0;
    QString lines;
    QString month;
    bool english = false;
    int parallel = 1;

    // Filled stage by stage.
    std::optional<QString> notes;
    ReportOutline outline;
    std::vector<ReportTermVerdict> verdicts;
    std::vector<std::pair<int, std::vector<TranscriptParagraph>>> windows;  // (segment, paragraphs)
    std::vector<std::optional<ReportQADraft>> qaDrafts;
    std::vector<ReportTool> tools;
    std::vector<ReportOpenPoint> openPoints;
    std::vector<ReportCorrection> corrections;

    void report(const ReportProgress& p) const
    {
        cancel.throwIfCancelled();
        if (progress)
            progress(p);
    }
    // One call's whole reply, with whether it stopped at the length limit.
    QCoro::Task<ReportReply> ask(QString user, CancelToken token) const;

    QCoro::Task<> notesStage();
    QCoro::Task<> outlineStage();
    QCoro::Task<> writingStage();
    QCoro::Task<Report> polishingStage();
};
