#pragma once

// report.json: pretty-printed UTF-8 JSON, keys sorted in byte order, "/" not
// escaped, dates in UTC with whole seconds. Read strictly, as a whole.

#include "report/Report.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ReportCoding {

// Throws Json::EncodingError for a number that is not finite.
QByteArray encode(const Report& report);
// Nothing when the bytes are not a complete, well-typed report; never throws.
std::optional<Report> decode(const QByteArray& bytes);

// A page uses chapter ids as element ids and link targets, so a report read from
// disk keeps only ids of the form "s" and digits, each once; any other id gets the
// first unused "s<n>" counting from the chapter's position.
void settleChapterIds(std::vector<ReportChapter>& chapters);

}  // namespace ReportCoding

// 64-bit FNV-1a of the text's UTF-8 bytes in lowercase hex without leading zeros;
// ties a report (and other derived files) to the text it was made from.
QString contentDigest(const QString& text);
