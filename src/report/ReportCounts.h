#pragma once

// Titles that announce how many things follow ("找词 11 法", "7 ways to grow") set
// to the real number of items. Pure functions.

#include "report/Report.h"

#include <QString>

#include <optional>

namespace ReportCounts {

// Block titles of steps and methods blocks, then the title and label of a chapter
// with exactly one methods block of more than 2 entries.
Report fix(const Report& report);
// The count phrases of the title set to `count`; with a block, a phrase is only
// changed when the title is about the same thing as the block.
QString fixCount(const QString& title, qint64 count, const ReportBlock* block = nullptr);
// Decimal digits, or Chinese numerals up to 99 written with 十.
std::optional<qint64> parseCount(const QString& text);

}  // namespace ReportCounts
