#pragma once

#include "ask/AskAllRecords.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The model's R-label citations ("[R1 00:12:34]", "[R1]") as Markdown links
// "kest-open:<id>@<seconds>" named by a short title, with cited times checked
// against the lines the model was shown.
namespace AskAll {

using LineMap = QHash<QString, std::vector<AskLine>>;

QString linkCitations(const QString& answer, const std::vector<AskSource>& sources, const LineMap& lines);
// The replacement of one bracket's inside, or nothing to leave it as written.
std::optional<QString> bracketLinks(const QString& inside, const std::vector<AskSource>& sources,
                                    const LineMap& lines);
std::optional<double> snapTime(double cited, const std::vector<AskLine>& lines);
QString linkTitle(const QString& title);
QString joinSameRecordingLinks(const QString& text);
std::vector<AskSource> citedSources(const QString& text, const std::vector<AskSource>& sources);

}  // namespace AskAll
