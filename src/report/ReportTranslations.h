#pragma once

// The report page's labels in the seven further languages of the table, looked up
// by their English text. Built once on first use; never changes.

#include "summary/WriteLanguage.h"

#include <QString>

#include <optional>

namespace ReportTranslations {

// The translation of an English label, or nothing when the language or the text has none.
std::optional<QString> translation(WriteLanguage language, const QString& english);

}  // namespace ReportTranslations
