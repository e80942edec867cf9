#pragma once

#include "library/AskEntry.h"

#include <QString>

#include <optional>
#include <vector>

// The files a series has of its own, in the data root's Series folder: its
// summary "<file name>.md" (UTF-8 text) and its question history
// "<file name>.ask.json". Readers give nothing on any failure; writers and the
// rename drop failures, leaving earlier files as they were.
//
// Names that differ only by surrounding blanks are one series. Two series whose
// names give the same file name ("a/b" and "a:b") never share files: the first
// to write keeps the file name, a later one gets "<file name> 2" (then 3, …).
// Who holds which file name is kept in the folder's ".names.json".
namespace SeriesStore {

QString folder();  // the data root's "Series"

// The series name with "/" and ":" replaced by "-", trimmed of whitespace and line breaks.
QString fileName(const QString& name);

// Where the series' files are or would be; nothing when the name makes no file
// name, or another series holds it and this one was never written.
std::optional<QString> summaryPath(const QString& name, const QString& in = folder());
std::optional<QString> askHistoryPath(const QString& name, const QString& in = folder());
// Where the series' history is written: its own file name, claimed now when it has
// none yet (so a series whose plain file name another holds gets "<file name> 2").
std::optional<QString> askHistoryPathToWrite(const QString& name, const QString& in = folder());

std::optional<QString> summary(const QString& name, const QString& in = folder());
// False when the file could not be written; the earlier one then stays.
bool saveSummary(const QString& text, const QString& name, const QString& in = folder());

std::vector<AskEntry> askHistory(const QString& name, const QString& in = folder());
void saveAskHistory(const std::vector<AskEntry>& entries, const QString& name, const QString& in = folder());

// Moves the summary and the history each to the new name's file, only where the
// old file exists and the new one does not; nothing is merged or deleted.
void rename(const QString& oldName, const QString& newName, const QString& in = folder());

}  // namespace SeriesStore
