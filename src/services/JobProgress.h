#pragma once

#include "summary/SummaryProgress.h"

#include <QCoreApplication>
#include <QString>

#include <exception>

// What the web-report builder reports: notes, outline (with reasoning characters),
// chapters and the final pass, each part by part.
struct ReportProgress {
    enum class Kind { notes, outline, writing, polishing };
    Kind kind = Kind::notes;
    int done = 0;
    int total = 0;
    qint64 characters = 0;  // outline: reasoning characters so far

    static ReportProgress notes(int done, int total) { return {Kind::notes, done, total, 0}; }
    static ReportProgress outline(qint64 characters) { return {Kind::outline, 0, 0, characters}; }
    static ReportProgress writing(int done, int total) { return {Kind::writing, done, total, 0}; }
    static ReportProgress polishing(int done, int total) { return {Kind::polishing, done, total, 0}; }
    bool operator==(const ReportProgress&) const = default;
};

// The words a user reads for a language-model job: what went wrong, and how far it has come.
class JobTexts {
    Q_DECLARE_TR_FUNCTIONS(JobTexts)

public:
    // The connection text for a service that cannot be reached, "网络出错：" and the
    // description for another network failure, else the error's own text.
    static QString userErrorText(std::exception_ptr error);
    // A failed step of recording or transcribing: the error's own user text where it has one.
    static QString stepErrorText(const std::exception& error);
    // Reasoning counts are grouped as the interface's locale groups digits; part counts are not.
    static QString summaryStatusText(const SummaryProgress& progress);
    static QString reportStatusText(const ReportProgress& progress);
};

inline QString userErrorText(std::exception_ptr error) { return JobTexts::userErrorText(std::move(error)); }
inline QString summaryStatusText(const SummaryProgress& p) { return JobTexts::summaryStatusText(p); }
inline QString reportStatusText(const ReportProgress& p) { return JobTexts::reportStatusText(p); }
