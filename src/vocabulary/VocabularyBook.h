#pragma once

#include "vocabulary/ReplacementRule.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyMeta.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <variant>
#include <vector>

// One row of the vocabulary page: a term with its misheard spellings (from the
// replacement rules) and when and whence it came (from the metadata).
struct VocabularyItem {
    QString term;
    QStringList wrongs;
    QDateTime added;
    VocabularySource source = VocabularySource::legacy;

    QString id() const { return term.toLower(); }
    bool operator==(const VocabularyItem&) const = default;
};

// Operations over vocabulary values; no state.
namespace VocabularyBook {

inline constexpr int limit = Vocabulary::limit;
inline constexpr int maxTermLength = Vocabulary::maxTermLength;

enum class Show { all, withRules, plain, unneeded };
enum class Sort { recent, alphabet, source };

std::vector<VocabularyItem> items(const QStringList& terms, const VocabularyMeta::Table& meta,
                                  const std::vector<ReplacementRule>& rules, const QDateTime& fallbackDate);
std::vector<VocabularyItem> filter(const std::vector<VocabularyItem>& items, const QString& query, Show show,
                                   const QSet<QString>& heardRight);
std::vector<VocabularyItem> sorted(const std::vector<VocabularyItem>& items, Sort by);

// One line per item: the term, or the term, a TAB and its spellings joined by "、"; LF between lines.
QString exportText(const std::vector<VocabularyItem>& items);
inline QString plainText(const std::vector<VocabularyItem>& items) { return exportText(items); }
// The plain-text word list read back: (term, spellings) per non-empty line.
std::vector<std::pair<QString, QStringList>> parseText(const QString& text);

QString metaURL();
inline VocabularyMeta::Table loadMeta(const QString& path) { return VocabularyMeta::load(path); }
inline void saveMeta(const VocabularyMeta::Table& table, const QString& path) { VocabularyMeta::save(table, path); }
QDateTime fallbackDate();

// Checks.
struct WrongSpelling {
    QString term;
    QString ruleTerm;
    bool operator==(const WrongSpelling&) const = default;
};
struct NearDuplicate {
    QStringList terms;
    bool operator==(const NearDuplicate&) const = default;
};
struct CommonWord {
    QString spelling;
    QString term;
    bool operator==(const CommonWord&) const = default;
};
using Issue = std::variant<WrongSpelling, NearDuplicate, CommonWord>;
using WordTest = std::function<bool(const QString&)>;

std::vector<Issue> issues(const QStringList& terms, const std::vector<ReplacementRule>& rules, const WordTest& isWord);
QStringList commonWords(const QStringList& spellings, const WordTest& isWord);

// Hearing: which terms speech recognition already writes right, and which it gets wrong.
struct Hearing {
    QStringList misheard;
    QStringList heardRight;
    bool operator==(const Hearing&) const = default;
};
Hearing hearing(const QStringList& terms, const QString& raw, const QString& proofread);
QStringList misheard(const QStringList& terms, const QString& raw, const QString& proofread);

// Suggestions: terms proofreading had to correct that the vocabulary lacks.
struct Suggestion {
    QString term;
    QStringList sessions;  // recording titles, first seen first
    bool operator==(const Suggestion&) const = default;
};
struct Candidate {
    QString term;
    QString title;
};
std::vector<Suggestion> suggestions(const std::vector<Candidate>& candidates, const QStringList& vocabulary,
                                    const std::vector<ReplacementRule>& rules, const QSet<QString>& ignored,
                                    int count);

}  // namespace VocabularyBook
