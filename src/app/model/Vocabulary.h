#pragma once

#include <QString>
#include <QStringList>

// The user's terms, whose spelling proofreading and summaries must follow, kept
// in vocabulary.txt at the data root: the terms joined by line feeds. A term's
// key is its lower-cased form; the list holds each key once, in the order added.
namespace Vocabulary {

inline constexpr int limit = 500;
inline constexpr int maxTermLength = 40;  // user-perceived characters

QString fileURL();  // in the data root as it is now
QString fileURL(const QString& dataRoot);

// The pieces between line feeds, ",", "，", "、", ";" and "；", cleaned as merge() does.
QStringList parse(const QString& text);
// `current` followed by `added`, each trimmed; empty ones, ones over 40 characters,
// ones with "@" and later spellings of a key already kept are dropped; at most 500.
QStringList merge(const QStringList& current, const QStringList& added);

QStringList load(const QString& path);  // empty when missing or unreadable
void save(const QStringList& terms, const QString& path);  // atomically; failures are ignored

}  // namespace Vocabulary
