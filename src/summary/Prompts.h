#pragma once

#include "library/Mark.h"
#include "summary/SummaryTemplate.h"
#include "summary/WriteLanguage.h"

#include <QString>
#include <QStringList>

// The summary prompts. The Chinese set serves Simplified and Traditional Chinese,
// the English set (EnglishPrompts) every other writing language.
namespace Prompts {

QString systemPrompt(WriteLanguage language);
QString languageInstruction(WriteLanguage language);
const QString& rules();
const QString& speakerLabels();  // line 3 of the Chinese system prompt
const QString& attribution();    // lines 5 and 6

// The pieces the user prompts are made of.
QString lengthPiece(const QString& length, bool english);  // two line feeds first
QString termPiece(const QStringList& terms, bool english);  // empty without terms
QString transcriptHeader(bool english);

// The whole transcript in one request: instruction, rules, length, outline,
// marks, terms, then the transcript lines.
QString singlePrompt(const QString& instruction, const QString& length, const QString& outlineSection,
                     const QString& marksSection, const QStringList& terms, const QString& transcript, bool english);
// Notes on part `part` of `parts` (counted from 1) covering `range` ("HH:MM:SS–HH:MM:SS").
QString partPrompt(int part, int parts, const QString& range, const QString& partMarksSection,
                   const QStringList& terms, const QString& transcript, bool english);
// The notes of every part (in part order) merged into one summary.
QString mergePrompt(const SummaryTemplate& summaryTemplate, const QStringList& notes, const QString& length,
                    const std::vector<Mark>& marks, const QString& outline, bool english);

}  // namespace Prompts
