#pragma once

// The term check: English words and letter-digit tokens of a transcript worth a
// second look, the model's verdicts on them, and how the verdicts change the
// outline's corrections and reader notes. Pure functions; nothing here fails.

#include "library/TranscriptParagraph.h"
#include "report/Report.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

struct ReportTermCandidate {
    QString word;  // the most frequent spelling
    qint64 count = 0;  // occurrences in any spelling
    QString context;

    bool operator==(const ReportTermCandidate&) const = default;
};

struct ReportTermVerdict {
    enum class Kind { ok, fix, unsure };
    QString word;
    Kind kind = Kind::ok;
    QString right;
    QString note;

    static std::optional<Kind> kindFromText(const QString& text);  // "ok", "fix", "unsure"
    bool operator==(const ReportTermVerdict&) const = default;
};

namespace ReportTerms {

inline constexpr int candidateLimit = 60;

// The English words of the slide paragraphs, first spelling of each (caseless).
QStringList slideWords(const std::vector<TranscriptParagraph>& paragraphs);
// Near-spelled variants first, then rarer words first; never a word seen on a slide.
std::vector<ReportTermCandidate> candidates(const std::vector<TranscriptParagraph>& paragraphs, int limit);
std::vector<ReportTermVerdict> verdicts(const QString& reply);
// (corrections, notes) after the verdicts.
std::pair<std::vector<ReportCorrection>, QStringList> apply(const std::vector<ReportTermVerdict>& verdicts,
                                                            const std::vector<ReportCorrection>& corrections,
                                                            const QStringList& notes, bool nonChinese);
bool keeps(const QString& wrong, const QString& right, const QSet<QString>& fixed, bool judged);

}  // namespace ReportTerms
