#pragma once

#include "library/SessionMeta.h"
#include "library/TranscriptParagraph.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Transcripts cut into what goes to the language model for questions and
// series summaries. Pure functions.
namespace PromptMaterial {

// The paragraphs cut to the token budget, each part as its "[HH:MM:SS] text" lines.
QStringList questionParts(const std::vector<TranscriptParagraph>& paragraphs, qint64 maxTokens);

// Each recording's paragraphs cut the same way, its lines cited with the
// recording's number (from 1, in the given order) and the paragraph's start.
// A recording without paragraphs gives no part but keeps its number.
QStringList seriesQuestionParts(const std::vector<std::vector<TranscriptParagraph>>& recordings, bool english,
                                qint64 maxTokens);

// The summaries that exist, in order, joined by line feeds (titles are left out).
QString seriesSummaryText(const std::vector<std::pair<QString, std::optional<QString>>>& items);

// The locale most recordings share; among equal counts the one that sorts first. None for no recordings.
std::optional<QString> mostCommonLocale(const std::vector<SessionMeta>& sessions);

}  // namespace PromptMaterial
