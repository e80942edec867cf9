#pragma once

// The local report page of one recording: its report with the user's marks and
// the app's open links, as written beside report.json.

#include "library/Mark.h"
#include "library/TranscriptParagraph.h"
#include "report/ReportHTML.h"

namespace ReportPageWriter {

// A mark as the page shows it: its kind's Chinese label and, as context, the text
// of the paragraph it falls in, cut to 70 characters plus "…".
ReportMark pageMark(const Mark& mark, const std::vector<TranscriptParagraph>& paragraphs);
// The page text of recording `id`; times link into the app.
QString localPage(const Report& report, const QString& id, const std::vector<Mark>& marks,
                  const std::vector<TranscriptParagraph>& paragraphs);

}  // namespace ReportPageWriter
