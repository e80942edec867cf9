#pragma once

// Reports and marks for the report page tests: the shared Chinese sample, an
// English talk, and a report whose every text is a markup attack.

#include "report/ReportHTML.h"

namespace ReportPageSamples {

Report english();
std::vector<ReportMark> chineseMarks();
std::vector<ReportMark> englishMarks();
// Every text of `report` (and of the marks) replaced by `text`.
Report hostile(const Report& report, const QString& text);
std::vector<ReportMark> hostileMarks(const QString& text);
QString localLink(double seconds);  // the app's open link of recording "rec-1"

}  // namespace ReportPageSamples
