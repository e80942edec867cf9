#pragma once

#include "library/Slide.h"
#include "library/Slides.h"
#include "library/TranscriptParagraph.h"

#include <QString>

#include <vector>

// Slide texts as material for the language model: lines of the transcript that
// carry what the screen showed, and the notes that tell the model about them.
namespace Slides {

const QString& marker();      // "【幻灯片】", the start of every slide-text line
const QString& promptNote();  // line 7 of the Chinese system prompt, about those lines

// The lines of a text with runs of white space as one blank, empty lines dropped,
// joined with " / "; past `limit` characters cut there and "…" added.
QString oneLine(const QString& text, qsizetype limit);
// The slides by time, without the lines they repeat from the three slides before,
// each group as a paragraph "【幻灯片】" + its one-line form at the slide's time,
// before the first paragraph starting at or after it. A group keeps at most 400
// characters; when all together would pass the budget (6000 characters for a
// transcript under 12000, else half the transcript) each keeps the larger of 60
// and the budget over the number of groups.
std::vector<TranscriptParagraph> mergedIntoParagraphs(const std::vector<TranscriptParagraph>& paragraphs,
                                                      const std::vector<Slide>& slides);
// The slides shown from `from` to `to`, both included, in their order.
std::vector<Slide> within(const std::vector<Slide>& slides, double from, double to);
// The proofreading note on the slides of a stretch ("- " and each text, tidied, at
// most 300 characters), ending with two line feeds; empty when no slide has text.
QString cleanupNote(const std::vector<Slide>& slides);

}  // namespace Slides
