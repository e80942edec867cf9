#pragma once

// Chapter blocks written back as prompt JSON, in the words the chapter prompt
// taught the model ("name" and "when" items, HH:MM:SS times, empty fields left
// out). Not the report.json form.

#include "report/ReportChapter.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace ReportVocabulary {

QJsonObject object(const ReportBlock& block);
// {"blocks":[…]} compact, keys sorted, "/" unescaped.
QString blocksJSON(const std::vector<ReportBlock>& blocks);

}  // namespace ReportVocabulary
