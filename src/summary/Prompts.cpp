/*
 * Builds the system prompt and the user prompts for summaries. A short transcript can go through
 * singlePrompt; a long one is noted part by part with partPrompt, and mergePrompt then joins those
 * notes. The pieces are plain concatenation, so each optional piece has to bring its own trailing
 * blank line and be empty when it has nothing to say. The `english` flag must be the same for all
 * pieces of one prompt.
 */
#include "summary/Prompts.h"

#include "summary/EnglishPrompts.h"
#include "summary/Marks.h"
#include "summary/PromptText.h"

using namespace Qt::StringLiterals;

namespace Prompts {

namespace {

QStringList systemLines() { return PromptText::text(u"system-zh.txt"_s).split(u'\n'); }

}  // namespace

QString languageInstruction(WriteLanguage language)
{
    switch (language) {
    case WriteLanguage::zh: return PromptText::text(u"language-zh.txt"_s);
    case WriteLanguage::zhHant: return PromptText::text(u"language-zhHant.txt"_s);
    case WriteLanguage::en: return PromptText::text(u"language-en.txt"_s);
    // Languages without a text of their own share one pattern, filled with the English name of the
    // language.
    default:
        return PromptText::fill(PromptText::text(u"language-other.txt"_s),
                                {{u"name"_s, WriteLanguages::englishName(language)}});
    }
}

QString systemPrompt(WriteLanguage language)
{
    // The instruction is picked for the exact language, while the text around it comes in just two
    // sets.
    if (WriteLanguages::isNonChinese(language))
        return EnglishPrompts::systemPrompt(languageInstruction(language));
    return PromptText::fill(PromptText::text(u"system-zh.txt"_s), {{u"language"_s, languageInstruction(language)}});
}

const QString& rules() { return PromptText::text(u"rules-zh.txt"_s); }

const QString& speakerLabels()
{
    // The index counts from 0, so inserting a line above it in system-zh.txt changes what is
    // returned.
    static const QString line = systemLines().value(2);
    return line;
}

const QString& attribution()
{
    static const QString lines = systemLines().value(4) + u'\n' + systemLines().value(5);
    return lines;
}

QString lengthPiece(const QString& length, bool english)
{
    return (english ? u"\n\nRecording length: "_s : u"\n\n录音时长："_s) + length;
}

QString termPiece(const QStringList& terms, bool english)
{
    if (terms.isEmpty())
        return {};
    if (english)
        return u"Term list (spellings confirmed during cleanup): "_s + terms.join(u", "_s) + u"\n\n"_s;
    return u"关键词表（校对时确认的写法）："_s + terms.join(u"、"_s) + u"\n\n"_s;
}

QString transcriptHeader(bool english) { return english ? u"Transcript:\n"_s : u"转写稿：\n"_s; }

// The outline and marks sections are expected ready made and are inserted as they stand, while the
// terms are formatted here.
QString singlePrompt(const QString& instruction, const QString& length, const QString& outlineSection,
                     const QString& marksSection, const QStringList& terms, const QString& transcript, bool english)
{
    return instruction + u"\n\n"_s + (english ? EnglishPrompts::rules() : rules()) + lengthPiece(length, english) +
           u"\n\n"_s + outlineSection + marksSection + termPiece(terms, english) + transcriptHeader(english) +
           transcript;
}

// Carries neither the rules nor the recording length; both enter with mergePrompt, which writes
// the final text.
QString partPrompt(int part, int parts, const QString& range, const QString& partMarksSection,
                   const QStringList& terms, const QString& transcript, bool english)
{
    const QString head =
        english ? EnglishPrompts::partIntro(part, parts, range)
                : PromptText::fill(PromptText::text(u"part-intro-zh.txt"_s), {{u"i"_s, QString::number(part)},
                                                                              {u"n"_s, QString::number(parts)},
                                                                              {u"range"_s, range}});
    return head + partMarksSection + termPiece(terms, english) + transcriptHeader(english) + transcript;
}

// Works from the notes alone, without the transcript or a term list. Unlike singlePrompt it builds
// the outline and marks sections itself, from the whole recording's marks.
QString mergePrompt(const SummaryTemplate& summaryTemplate, const QStringList& notes, const QString& length,
                    const std::vector<Mark>& marks, const QString& outline, bool english)
{
    QStringList items;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // The heading number is the position in the list plus one, so notes must arrive in part
        // order with none left out.
        const QString number = QString::number(i + 1);
        items.append((english ? u"### Notes on part "_s + number : u"### 第 "_s + number + u" 部分笔记"_s) + u'\n' +
                     notes[i]);
    }
    const QString parts = QString::number(notes.size());
    QString head;
    // The English intro ends without a line feed, so the gap is added here. The Chinese intro is
    // joined directly to the instruction, so any gap between them has to be in the resource.
    if (english)
        head = EnglishPrompts::mergeIntro(int(notes.size())) + u"\n\n"_s + summaryTemplate.instructionFor(true) +
               u"\n\n"_s + EnglishPrompts::rules();
    else
        head = PromptText::fill(PromptText::text(u"merge-intro-zh.txt"_s), {{u"n"_s, parts}}) +
               summaryTemplate.instruction + u"\n\n"_s + rules();
    return head + lengthPiece(length, english) + u"\n\n"_s + Outline::section(outline, english) +
           Marks::section(marks, english) + items.join(u"\n\n"_s);
}

}  // namespace Prompts
