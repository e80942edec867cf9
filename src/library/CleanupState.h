#pragma once

#include "base/Json.h"
#include "library/SessionMeta.h"
#include "library/TranscriptParagraph.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// The proofread state of one recording, kept in cleaned.json.
struct CleanupState {
    QStringList terms;                            // the terms proofreading settled on
    std::vector<TranscriptParagraph> paragraphs;  // proofread paragraphs, pinned by start and end
    QStringList names;
    QStringList models;
    QStringList unchanged;  // keys of paragraphs returned unchanged on purpose

    bool operator==(const CleanupState&) const = default;

    // {"terms","paragraphs","names","models","unchanged"} in this order.
    Json::Value toJson() const;
    // Missing or null lists read as empty; a value of the wrong type throws Json::DecodeError.
    static CleanupState fromJson(const QJsonObject& o);

    // The readable paragraphs: each paragraph whose key matches a proofread paragraph is
    // replaced by it (the last one of a key wins); the others stay, in input order.
    static std::vector<TranscriptParagraph> apply(const std::vector<TranscriptParagraph>& paragraphs,
                                                  const CleanupState& state);

    // "start-end", each the shortest decimal that reads back to the same double, whole numbers
    // with ".0": 2.5 and 3 give "2.5-3.0".
    static QString key(double start, double end);
    static QString key(const TranscriptParagraph& paragraph) { return key(paragraph.start, paragraph.end); }

    static constexpr int maxTerms = 80;
    // `existing` followed by each new term not yet listed, cut to the first 80.
    static QStringList mergeTerms(const QStringList& existing, const QStringList& added);

    static constexpr int untouchedMinChars = 30;
    static constexpr double spanGap = 90;
    // Paragraphs proofreading did not reach: no proofread paragraph with their start and end, or
    // one with their own text while they hold at least 30 characters and are not marked unchanged.
    // In input order.
    static std::vector<TranscriptParagraph> unreached(const std::vector<TranscriptParagraph>& paragraphs,
                                                      const CleanupState& state);
    // The same, in start order.
    static std::vector<TranscriptParagraph> untouched(const std::vector<TranscriptParagraph>& paragraphs,
                                                      const CleanupState& state);
    // Paragraphs in start order merged into spans: one starting less than 90 s after a span's end
    // extends it.
    static std::vector<TimeSpan> spans(std::vector<TranscriptParagraph> paragraphs);
    // The untouched paragraphs merged into spans.
    static std::vector<TimeSpan> untouchedSpans(const std::vector<TranscriptParagraph>& paragraphs,
                                                const CleanupState& state);
};
