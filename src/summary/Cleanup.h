#pragma once

#include "library/CleanupState.h"
#include "library/SessionMeta.h"
#include "library/TranscriptParagraph.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Proofreading's pure parts: the blocks a transcript is cut into, the prompts
// (always Chinese), the reading of the model's replies and the merging of an
// answer into the recording's CleanupState. Lengths count user-perceived
// characters; white space is spaces of every kind and tabs, not line feeds.
namespace Cleanup {

inline constexpr int blockChars = 1200;     // a block closes once it holds this much
inline constexpr int liveThreshold = 1200;  // pending characters before live proofreading starts a block
inline constexpr int tailChars = 150;       // of the previous proofread paragraph, as context
inline constexpr int maxNames = 30;
inline constexpr int longestTerm = 20;
inline constexpr int longestName = 12;
inline constexpr int shortestLine = 10;

const QString& systemPrompt();
QString vocabularyText(const QStringList& words);  // empty without words
QString termPrompt(const QString& transcript, const QStringList& vocabulary);
QString blockPrompt(const std::vector<TranscriptParagraph>& block, const QStringList& terms,
                    const std::optional<QString>& tail, const QStringList& vocabulary, const QStringList& names);

inline QString key(double start, double end) { return CleanupState::key(start, end); }
// Consecutive paragraphs, a block closed as soon as its characters reach `maxChars`.
std::vector<std::vector<TranscriptParagraph>> blocks(const std::vector<TranscriptParagraph>& paragraphs,
                                                     int maxChars = blockChars);
// The paragraphs still to proofread, in their order: no stored text under their key,
// or the stored text unchanged while they hold 30 characters or more and are not
// listed as unchanged.
std::vector<TranscriptParagraph> pending(const std::vector<TranscriptParagraph>& paragraphs,
                                         const CleanupState& state);
// The last `limit` characters of the last stored paragraph starting before `before`.
std::optional<QString> previousTail(const CleanupState& state, int limit, double before);

struct Reply {
    std::vector<TranscriptParagraph> paragraphs;  // one per block paragraph, raw where no line fits
    QStringList terms;
};
Reply parseReply(const QString& reply, const std::vector<TranscriptParagraph>& block);

struct BlockReply {
    std::vector<TranscriptParagraph> answered;  // changed, or echoed word for word
    std::vector<TranscriptParagraph> missing;   // raw, to be asked again
    QStringList terms;
};
BlockReply readBlockReply(const QString& reply, const std::vector<TranscriptParagraph>& block);

QStringList terms(const QString& line);  // of a "术语：" line
// The term pass's term line: the first line labelled "术语：" / "术语:" (or "Terms:"); none otherwise.
std::optional<QString> termLine(const QString& reply);
// The entries of the reply's last "人名：" line, each "正确←错误1、错误2".
QStringList names(const QString& reply);
std::optional<QString> nameEntry(const QString& raw);
inline QStringList mergeTerms(const QStringList& existing, const QStringList& added)
{
    return CleanupState::mergeTerms(existing, added);
}
QStringList mergeNames(const QStringList& existing, const QStringList& added);
// The answered paragraphs and the block's terms into the record (names and models are the caller's).
void merge(const std::vector<TranscriptParagraph>& answered, const QStringList& terms, CleanupState& state,
           const std::vector<TranscriptParagraph>& block);

// Paragraphs in time spans: one starting less than 90 s after a span's end joins it.
std::vector<TimeSpan> uncoveredRanges(const std::vector<TranscriptParagraph>& paragraphs);
bool hasCJK(const QString& text);  // any scalar from U+3040 to U+9FFF

// White space at both ends off (not line feeds).
QString trimWhite(const QString& text);
// The last `n` user-perceived characters.
QString lastCharacters(const QString& text, qsizetype n);

}  // namespace Cleanup
