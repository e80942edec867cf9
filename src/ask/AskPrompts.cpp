/*
 * Builds the texts sent for a question by filling named templates, in Chinese or English, with the
 * material, notes and earlier answers. prompt takes the material whole; for longer material,
 * extractPrompt asks about one part and notesPrompt combines the results. Both closing prompts
 * bring in earlier questions through earlierBlock.
 */
#include "ask/AskPrompts.h"

#include "summary/EnglishPrompts.h"
#include "summary/Prompts.h"
#include "summary/PromptText.h"
#include "summary/SlideNotes.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Ask {

namespace {

// The name and language form the resource name: "system" with english set gives ask-system-en.txt.
const QString& text(const QString& name, bool english)
{
    return PromptText::text(u"ask-"_s + name + (english ? u"-en.txt"_s : u"-zh.txt"_s));
}

bool saysNothing(const QString& result)
{
    qsizetype from = 0, to = result.size();
    // Spaces and full stops go from both ends in any mix, so " None. " becomes "None" and counts
    // as nothing. Only a whole match counts: a result that merely begins with "无" is kept.
    const auto trimmable = [](QChar c) { return c.isSpace() || c == u'。' || c == u'.'; };
    while (from < to && trimmable(result[from]))
        ++from;
    while (to > from && trimmable(result[to - 1]))
        --to;
    const QString core = result.mid(from, to - from);
    return core.isEmpty() || core == u"无"_s || core.compare(u"none"_s, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString systemPrompt(WriteLanguage language)
{
    const bool english = WriteLanguages::isNonChinese(language);
    return PromptText::fill(text(u"system"_s, english),
                            {{u"speakerLabels"_s, english ? EnglishPrompts::speakerLabels() : Prompts::speakerLabels()},
                             {u"attribution"_s, english ? EnglishPrompts::attribution() : Prompts::attribution()},
                             {u"slideNote"_s, english ? EnglishPrompts::slideNote() : Slides::promptNote()},
                             {u"language"_s, Prompts::languageInstruction(language)}});
}

QString prompt(const QString& question, const QString& material, const std::vector<AskEntry>& earlier, bool english)
{
    return PromptText::fill(text(u"prompt"_s, english), {{u"material"_s, material},
                                                         {u"earlier"_s, earlierBlock(earlier, english)},
                                                         {u"question"_s, question}});
}

QString extractPrompt(const QString& question, const QString& part, int index, int count, bool english)
{
    return PromptText::fill(text(u"extract"_s, english), {{u"index"_s, QString::number(index)},
                                                          {u"count"_s, QString::number(count)},
                                                          {u"question"_s, question},
                                                          {u"part"_s, part}});
}

QString notesPrompt(const QString& question, const QStringList& notes, const std::vector<AskEntry>& earlier,
                    bool english)
{
    QStringList kept;
    for (const QString& n : notes)
        if (!saysNothing(n))
            kept.append(n);
    // When every note was dropped, a fixed text takes their place, so the prompt does not carry an
    // empty section.
    const QString joined = kept.isEmpty() ? text(u"no-notes"_s, english) : kept.join(u'\n');
    return PromptText::fill(text(u"notes"_s, english), {{u"notes"_s, joined},
                                                        {u"earlier"_s, earlierBlock(earlier, english)},
                                                        {u"question"_s, question}});
}

QString earlierBlock(const std::vector<AskEntry>& earlier, bool english)
{
    if (earlier.empty())
        return {};
    // With five entries and followUpCount 3, first is 2 and entries 2 to 4 are quoted, oldest
    // first. The comparison comes before the subtraction because the sizes are unsigned: with two
    // entries it would wrap round to a huge number.
    const size_t first = earlier.size() > size_t(followUpCount) ? earlier.size() - followUpCount : 0;
    QStringList entries;
    for (size_t i = first; i < earlier.size(); ++i)
        entries.append(PromptText::fill(text(u"earlier-entry"_s, english),
                                        {{u"question"_s, earlier[i].question},
                                         {u"answer"_s, withoutLinks(earlier[i].answer)}}));
    return PromptText::fill(text(u"earlier"_s, english), {{u"entries"_s, entries.join(u"\n\n"_s)}});
}

QString withoutLinks(const QString& answer)
{
    // "[12:30](kest-open:abc)" becomes "12:30", while an ordinary web link stays whole. The label
    // may not contain square brackets, and the target ends at the first closing parenthesis and
    // may hold no spaces; anything else is left as it is.
    static const QRegularExpression link(uR"(\[([^\[\]]*)\]\((?:kest-open|orlatch):[^)\s]*\))"_s);
    return QString(answer).replace(link, u"\\1"_s);
}

}  // namespace Ask
