#pragma once

// The report page's labels in the seven further languages of the table, looked up
// by their English text. Built once on first use; never changes.

#include "summary/WriteLanguage.h"

#include <QHash>
#include <QString>

#include <optional>

namespace ReportTranslations {

// The translation of an English label, or nothing when the language or the text has none.
std::optional<QString> translation(WriteLanguage language, const QString& english);
// The whole map of a language, English label to translation; empty for a language without one.
const QHash<QString, QString>& entries(WriteLanguage language);

}  // namespace ReportTranslations
