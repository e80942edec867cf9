#pragma once

// The report builder's user prompts and the pieces they share. Pure text
// functions over the fixed texts kept under :/prompts; every text is Chinese
// whatever the report's language (the system prompt names the output language).

#include "library/TranscriptParagraph.h"
#include "report/ReportGaps.h"
#include "report/ReportParse.h"
#include "report/ReportTerms.h"
#include "summary/WriteLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ReportPrompts {

inline constexpr int outlineLimit = 6000;     // characters of the listener's outline
inline constexpr int slideWordLimit = 150;
inline constexpr int summaryLimit = 3000;     // characters of the summary in the term check

// Appended to every system prompt of the run.
const QString& jsonOnly();
// The writing rules shared by the outline, chapter, question and gap-fill prompts.
const QString& writingRules();

// Each of these three is empty or ends with a blank line.
QString keywordTable(const QStringList& terms);
QString correctionTable(const std::vector<ReportCorrection>& corrections);
QString userOutline(const QString& outline);

QString partNotes(const QString& range, const QString& text, const QStringList& terms);
QString outlineText(const ReportOutline& outline);
QString termCheck(const std::vector<ReportTermCandidate>& candidates, const QStringList& slideWords,
                  const QStringList& terms, const QString& summary);
QString editorReview(const QString& skeleton, WriteLanguage language);

// The stage prompts of the run.
QString outline(const QString& duration, const QString& month, const QString& userOutlineText,
                const QStringList& terms, const QString& summary, const QString* notes, const QString& lines);
struct ChapterPiece {
    int number = 1;  // the chapter's, from 1
    const ReportChapter* chapter = nullptr;
    int piece = 0;  // from 0
    int pieces = 1;
    const std::vector<TranscriptParagraph>* paragraphs = nullptr;
};
QString chapter(const ChapterPiece& piece, bool english, const QString& month, const ReportOutline& outline,
                const QStringList& terms);
QString questions(const QString& segmentTitle, const std::vector<TranscriptParagraph>& window,
                  const ReportOutline& outline, const QStringList& terms);
QString gapFill(const ReportChapter& chapter, const std::vector<ReportGap>& gaps,
                const std::vector<ReportCorrection>& corrections, const QStringList& terms);

}  // namespace ReportPrompts

namespace ReportMonth {

// "yyyy-MM" in this computer's time zone.
QString text(const QDateTime& date);

}  // namespace ReportMonth
