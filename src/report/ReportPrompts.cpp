/*
 * Puts together the prompts for the steps of writing a report, from named template texts whose
 * placeholders are filled with the recording's data. Small helpers render shared parts such as
 * keywords, corrections and the outline, and give an empty text when there is nothing to show. The
 * chapter and question prompts take an already parsed ReportOutline, so the outline reply has to
 * be read before they can be built. In the longer prompts the task comes first, then the writing
 * rules, then the material.
 */
#include "report/ReportPrompts.h"

#include "base/Graphemes.h"
#include "library/TranscriptTexts.h"
#include "library/TranscriptTime.h"
#include "report/ReportCheck.h"
#include "report/ReportJSON.h"
#include "report/ReportVocabulary.h"
#include "summary/PromptText.h"
#include "summary/SlideNotes.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ReportPrompts {

namespace {

// Passes on the reference it gets from PromptText, so the text belongs there and is not copied
// here.
const QString& text(const char* name) { return PromptText::text(QString::fromLatin1(name)); }

}  // namespace

// None of the builders below adds this text, whereas the writing rules go into outline(),
// chapter(), questions() and gapFill().
const QString& jsonOnly() { return text("report-json-only.txt"); }
const QString& writingRules() { return text("report-rules.txt"); }

// Without terms the whole section is left out, template wording included, so the prompt does not
// announce an empty list. Callers can therefore insert the result without a check.
QString keywordTable(const QStringList& terms)
{
    if (terms.isEmpty())
        return {};
    return PromptText::fill(text("report-keyword-table.txt"), {{u"terms"_s, terms.join(u"、"_s)}});
}

// Pairs are written as "wrong → right" and joined by "；". No corrections give an empty text, as
// for the keywords.
QString correctionTable(const std::vector<ReportCorrection>& corrections)
{
    if (corrections.empty())
        return {};
    QStringList items;
    for (const ReportCorrection& c : corrections)
        items << c.wrong + u" → "_s + c.right;
    return PromptText::fill(text("report-correction-table.txt"), {{u"items"_s, items.join(u"；"_s)}});
}

// Trimmed before it is cut, so blank space at the front does not use up the limit. Text of blanks
// alone counts as no outline.
QString userOutline(const QString& outline)
{
    const QString trimmed = outline.trimmed();
    if (trimmed.isEmpty())
        return {};
    return PromptText::fill(text("report-user-outline.txt"),
                            {{u"outline"_s, Graphemes::prefix(trimmed, outlineLimit)}});
}

// The lines arrive ready made and go in uncut; keeping them to a fitting size is left to the
// caller.
QString partNotes(const QString& range, const QString& lines, const QStringList& terms)
{
    return PromptText::fill(text("report-part-notes.txt"),
                            {{u"range"_s, range}, {u"keywords"_s, keywordTable(terms)}, {u"lines"_s, lines}});
}

// Gives the outline as plain lines, the form chapter() puts into its prompt so that each chapter
// is written with the whole in view.
QString outlineText(const ReportOutline& outline)
{
    QStringList lines{u"标题："_s + Highlight::plain(outline.title)};
    if (!outline.thesis.isEmpty())
        lines << u"一句话："_s + Highlight::plain(outline.thesis);
    int n = 0;
    // Numbers start at 1 and are padded to two digits, "01" to "09", then "10". arg() is applied
    // to the short pattern before the rest is joined on, so a "%1" inside a title or label is left
    // as it is.
    for (const ReportChapter& c : outline.chapters)
        lines << u"%1 ["_s.arg(++n, 2, 10, QChar(u'0')) + Transcript::stamp(c.start) + u"] "_s + c.label + u"："_s
                     + Highlight::plain(c.title);
    // Untitled segments, such as the one the outline reader may put first, are left out of the
    // list; the line itself stays even if no title remains.
    if (outline.qaStart) {
        QStringList titles;
        for (const auto& [start, title] : outline.qaSegments)
            if (!title.isEmpty())
                titles << title;
        lines << u"答疑 ["_s + Transcript::stamp(*outline.qaStart) + u"]："_s + titles.join(u"、"_s);
    }
    return lines.join(u'\n');
}

// Each candidate is listed with its count and the context it was found in, so that the model can
// judge the word by its use.
QString termCheck(const std::vector<ReportTermCandidate>& candidates, const QStringList& slideWords,
                  const QStringList& terms, const QString& summary)
{
    QStringList lines;
    for (const ReportTermCandidate& c : candidates)
        lines << u"- "_s + c.word + u"（出现 "_s + QString::number(c.count) + u" 次）：……"_s + c.context + u"……"_s;
    // The slide section is dropped as a whole when there are no slide words; otherwise only the
    // first `slideWordLimit` of them are given.
    const QString slides = slideWords.isEmpty()
                               ? QString()
                               : PromptText::fill(text("report-term-check-slides.txt"),
                                                  {{u"words"_s, slideWords.mid(0, slideWordLimit).join(u"、"_s)}});
    return PromptText::fill(text("report-term-check.txt"), {{u"slides"_s, slides},
                                                            {u"keywords"_s, keywordTable(terms)},
                                                            {u"summary"_s, Graphemes::prefix(summary, summaryLimit)},
                                                            {u"candidates"_s, lines.join(u'\n')}});
}

// The language is named in English, except for Chinese, which is named in Chinese.
QString editorReview(const QString& skeleton, WriteLanguage language)
{
    const QString name = WriteLanguages::isNonChinese(language) ? WriteLanguages::englishName(language) : u"中文"_s;
    return PromptText::fill(text("report-editor-review.txt"), {{u"language"_s, name}, {u"skeleton"_s, skeleton}});
}

// `notes` decides the source: if it is set, even to an empty text, the notes are sent and `lines`
// is ignored; if it is null, the transcript lines are sent. The two are never sent together.
QString outline(const QString& duration, const QString& month, const QString& userOutlineText,
                const QStringList& terms, const QString& summary, const QString* notes, const QString& lines)
{
    // The highlight limit told to the model comes from ReportCheck, while the outline reader keeps
    // at most 10 by a number of its own. If the limit here rose above that, the extra highlights
    // would be asked for and then dropped.
    QString out = PromptText::fill(text("report-outline.txt"),
                                   {{u"marker"_s, Slides::marker()},
                                    {u"highlightMax"_s, QString::number(ReportCheck::maxHighlights)}});
    out += writingRules();
    out += PromptText::fill(text("report-outline-length.txt"), {{u"length"_s, duration}, {u"month"_s, month}});
    out += userOutline(userOutlineText);
    out += keywordTable(terms);
    out += PromptText::fill(text("report-outline-summary.txt"), {{u"summary"_s, summary}});
    if (notes)
        out += PromptText::fill(text("report-outline-notes.txt"), {{u"notes"_s, *notes}});
    else
        out += PromptText::fill(text("report-outline-transcript.txt"), {{u"lines"_s, lines}});
    return out;
}

// Writes the prompt for one chapter, or for one piece of a long one. `p.paragraphs` and
// `p.chapter` must be set and the paragraphs must not be empty, since front(), back() and both
// pointers are used without a check.
QString chapter(const ChapterPiece& p, bool english, const QString& month, const ReportOutline& outline,
                const QStringList& terms)
{
    const std::vector<TranscriptParagraph>& paragraphs = *p.paragraphs;
    // Measured over the paragraphs of this piece, not over the chapter, so a split chapter asks
    // each piece only for the number of blocks its own length calls for.
    const double span = paragraphs.back().end - paragraphs.front().start;
    // At least 1, so a piece of 20 seconds is not called 0 minutes long; 100 seconds round to 2.
    // The block range uses the exact seconds instead.
    const int minutes = std::max(1, int(std::round(span / 60)));
    const auto [low, high] = ReportCheck::blockRange(span);
    const QString tags = ReportCheck::calloutTags(english).join(u'|');
    // Title and times are those of the whole chapter, even for a piece.
    QString out = PromptText::fill(text("report-chapter-intro.txt"),
                                   {{u"n"_s, QString::number(p.number)},
                                    {u"title"_s, Highlight::plain(p.chapter->title)},
                                    {u"from"_s, Transcript::stamp(p.chapter->start)},
                                    {u"to"_s, Transcript::stamp(p.chapter->end)}});
    if (english)
        out += PromptText::fill(text("report-chapter-english.txt"), {{u"tags"_s, tags}});
    // `piece` counts from 0 and is shown from 1: piece 0 of 3 reads as 1 of 3. An undivided
    // chapter gets no such note.
    if (p.pieces >= 2)
        out += PromptText::fill(text("report-chapter-piece.txt"),
                                {{u"piece"_s, QString::number(p.piece + 1)}, {u"pieces"_s, QString::number(p.pieces)}});
    out += PromptText::fill(text("report-chapter-kinds.txt"),
                            {{u"minutes"_s, QString::number(minutes)}, {u"low"_s, QString::number(low)},
                             {u"high"_s, QString::number(high)}, {u"month"_s, month}, {u"tags"_s, tags}});
    out += writingRules();
    // The outline's corrections go along with the transcript lines, so that errors already found
    // in the recording are known while this chapter is written.
    out += PromptText::fill(text("report-chapter-tail.txt"),
                            {{u"outline"_s, outlineText(outline)},
                             {u"corrections"_s, correctionTable(outline.corrections)},
                             {u"keywords"_s, keywordTable(terms)},
                             {u"lines"_s, Transcript::stampedLines(paragraphs)}});
    return out;
}

// `window` must not be empty, as its first and last paragraph give the times shown. These are the
// bounds of the text actually sent, which need not match the segment's own start.
QString questions(const QString& segmentTitle, const std::vector<TranscriptParagraph>& window,
                  const ReportOutline& outline, const QStringList& terms)
{
    // An untitled segment leaves this part empty, so the prompt does not name a topic that is not
    // known.
    const QString segment =
        segmentTitle.isEmpty() ? QString() : PromptText::fill(text("report-qa-segment.txt"), {{u"title"_s, segmentTitle}});
    QString out = PromptText::fill(text("report-qa.txt"), {{u"segment"_s, segment},
                                                           {u"from"_s, Transcript::stamp(window.front().start)},
                                                           {u"to"_s, Transcript::stamp(window.back().end)},
                                                           {u"tags"_s, outline.qaTopics.join(u"、"_s)}});
    out += writingRules();
    out += PromptText::fill(text("report-qa-tail.txt"), {{u"corrections"_s, correctionTable(outline.corrections)},
                                                         {u"keywords"_s, keywordTable(terms)},
                                                         {u"lines"_s, Transcript::stampedLines(window)}});
    return out;
}

// Asks for additions to a chapter that already has blocks. Those blocks are sent along as JSON,
// with each missed term and its context, so the model can see what is covered. The reply is read
// by ReportParse::blocks().
QString gapFill(const ReportChapter& chapter, const std::vector<ReportGap>& gaps,
                const std::vector<ReportCorrection>& corrections, const QStringList& terms)
{
    QStringList lines;
    for (const ReportGap& g : gaps)
        lines << u"- "_s + g.term + u"：……"_s + g.context + u"……"_s;
    QString out = PromptText::fill(text("report-gap-fill.txt"), {{u"title"_s, Highlight::plain(chapter.title)}});
    out += writingRules();
    out += PromptText::fill(text("report-gap-fill-tail.txt"), {{u"corrections"_s, correctionTable(corrections)},
                                                               {u"keywords"_s, keywordTable(terms)},
                                                               {u"blocks"_s, ReportVocabulary::blocksJSON(chapter.blocks)},
                                                               {u"gaps"_s, lines.join(u'\n')}});
    return out;
}

}  // namespace ReportPrompts

namespace ReportMonth {

// The month is that of local time: 23:30 UTC on 31 January is already February at UTC+8. The C
// locale keeps the digits plain whatever the user's language settings are.
QString text(const QDateTime& date) { return QLocale::c().toString(date.toLocalTime(), u"yyyy-MM"_s); }

}  // namespace ReportMonth
