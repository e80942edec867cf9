#pragma once

// Views of a report that the page needs besides the record: the timeline of its
// chapters and question parts, the header facts, a compact length text, and the
// conversion of a first-generation report. Pure functions; nothing is written back.

#include "report/Report.h"
#include "summary/WriteLanguage.h"

#include <QString>

#include <utility>
#include <vector>

namespace ReportPlan {

struct Span {
    QString id;  // the chapter's id, or "qa", "qa1", "qa2", …
    QString label;
    double start = 0;
    double end = 0;
    bool isQA = false;

    bool operator==(const Span&) const = default;
};

// (value, label): the page shows the value in bold, then the label.
using Fact = std::pair<QString, QString>;

std::vector<Span> spans(const Report& report);
std::vector<Fact> facts(const Report& report);

}  // namespace ReportPlan

namespace ReportTime {

// "45 min", "2:05"; at least 1 minute.
QString length(double seconds, WriteLanguage language);

}  // namespace ReportTime

namespace ReportStore {

// A first-generation report (no version) in the current form, still without a version.
Report upgraded(const Report& report);

}  // namespace ReportStore
