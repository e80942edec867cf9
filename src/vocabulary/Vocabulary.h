#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's terms, whose spelling proofreading and summaries must follow, kept
// in vocabulary.txt at the data root: the terms joined by line feeds. A term's
// key is its lower-cased form; the list holds each key once, in the order added.
namespace Vocabulary {

inline constexpr int limit = 500;
inline constexpr int maxTermLength = 40;  // user-perceived characters

QString fileURL();  // in the data root as it is now
QString fileURL(const QString& dataRoot);

// The parts between line feeds, ",", "，", "、", ";" and "；", cleaned as merge() does.
QStringList parse(const QString& text);
// A term as the list keeps it: white space and byte-order marks (invisible, and
// taken for a file's mark at the start of a text) trimmed at both ends.
QString cleaned(const QString& term);
// Why the word file and the word-list exports cannot keep a cleaned term as it is,
// in the user's words; nothing when they can. A term is not empty, at most 40
// characters, and has no "@", none of the separators the file is split at, no
// line break or tab (which split the exported lists) and no broken UTF-16.
std::optional<QString> refusal(const QString& term);
inline bool isValidTerm(const QString& term) { return !refusal(term); }
// The same for one misheard spelling: no "|" (the word-list reader splits spellings
// there), no line break and no broken UTF-16.
std::optional<QString> spellingRefusal(const QString& spelling);
// `current` followed by `added`, each cleaned; terms that are not valid and later
// spellings of a key already kept are dropped; at most 500.
QStringList merge(const QStringList& current, const QStringList& added);

// Empty when missing or unreadable; a part that is not UTF-8 loses only itself,
// and the file is then kept in a backup (UnreadBackup) before a save rewrites it;
// so is a file with terms the list rules drop (too long, with "@", past the 500th).
QStringList load(const QString& path);
void save(const QStringList& terms, const QString& path);  // atomically; failures are ignored

}  // namespace Vocabulary
