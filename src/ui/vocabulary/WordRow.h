#pragma once

#include "vocabulary/VocabularyBook.h"

#include <QDateTime>
#include <QString>

// What one line of the word list shows of its entry. The row view lays these
// out; its actions go to the page.
namespace WordRow {

// "—" stands for no misheard spelling; the view shows it in the tertiary style.
QString wrongsText(const VocabularyItem& item);
// English: abbreviated month, day and year as en-US writes them ("Mar 5, 2025");
// otherwise two-digit year, month and day ("25-03-05"). In the local time zone.
QString addedText(const QDateTime& added);
// Puts exactly the term, as plain text, on the clipboard.
void copy(const QString& term);

}  // namespace WordRow
