#pragma once

#include "captions/TranscriptLanguage.h"
#include "library/Subtitles.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptTranslation.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// An original text and its translation laid out together: lines of a text or
// Markdown export, subtitle cues and subtitle text. Pure functions.
namespace Bilingual {

// `texts` are the readable paragraphs, `shown` the same as they are written
// (with speaker labels, say); without a translation or in mode original, `shown`.
std::vector<TranscriptParagraph> paragraphs(const std::vector<TranscriptParagraph>& texts,
                                            const std::optional<std::vector<TranscriptParagraph>>& shown,
                                            const std::optional<TranscriptTranslation>& translation,
                                            TranscriptLanguage mode);
// Each paragraph's plain cues, a translated one's with its share of the translation below.
std::vector<SubtitleCue> cues(const std::vector<TranscriptParagraph>& paragraphs,
                              const TranscriptTranslation& translation);
// As many shares as weights (the whole text with fewer than two), cut near breaks.
QStringList split(const QString& text, const QList<int>& weights);
// The SRT or WebVTT text of cues, written as the plain subtitles are.
QString subtitleText(const std::vector<SubtitleCue>& cues, bool vtt, double offset);

}  // namespace Bilingual
