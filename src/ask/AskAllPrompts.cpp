/*
 * Builds the texts sent to a language model when a question is asked across many recordings, and
 * reads back the search plan it returns. understandingPrompt asks for a JSON plan and
 * parseUnderstanding turns the reply into an AskUnderstanding, keeping the user's own wording when
 * the reply is unusable. For the answer, answerSystemPrompt gives the standing rules, while
 * excerptPrompt or overviewPrompt carries the material, earlier turns and question. The R1, R2…
 * labels tie these together: header writes them, and the rules ask for them back as citations.
 * Nothing is kept between calls.
 */
#include "ask/AskAllPrompts.h"

#include "ask/AskPrompts.h"

#include "base/Graphemes.h"
#include "base/JsonReader.h"
#include "summary/EnglishPrompts.h"
#include "summary/Prompts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace AskAll {

namespace {

QString trimmedText(const QString& text) { return text.trimmed(); }

// The last followUpCount entries, in stored order.
std::vector<AskEntry> lastEntries(const std::vector<AskEntry>& earlier)
{
    // The sizes are unsigned, so the comparison must come before the subtraction; otherwise a
    // short history would wrap to a huge offset. With a count of 3, five entries start at index 2
    // and two entries at index 0.
    const size_t from = earlier.size() > size_t(followUpCount) ? earlier.size() - size_t(followUpCount) : 0;
    return {earlier.begin() + qsizetype(from), earlier.end()};
}

const QString englishBase = uR"(You answer questions about the user's recordings using excerpts found in them.
- Each recording is labelled R1, R2… with its title and date. Each line starts with its recording and time, like [R1 00:12:34].
- Answer only from the excerpts, never from your own knowledge. If they don't cover something, say "The recordings don't cover this." Don't guess.
- After each claim, cite where it came from, copying the label exactly as [R1 00:12:34]. One recording and time per bracket.
- R1, R2… are only for the brackets: the reader never sees them. In the text, name a recording by its title (shortened) or as "one talk", "another session".
- Lead with the answer, then the support. Keep specific numbers, practices, and conditions. Be brief, with no pleasantries.
- The text comes from speech recognition and may contain misheard words; read it in context.
- Refer to a speaker as "the speaker" or by the name used, not "he" or "she".
)"_s;

// Carries the same rules as englishBase in the same order, so a change to one belongs in the
// other. The label form must also agree with the one in languageNote.
const QString chineseBase = uR"(你根据从用户的录音里找出的片段回答问题。
- 每条录音标成 R1、R2……，带标题和日期；每行开头写着属于哪条录音和时间，比如 [R1 00:12:34]。
- 只用这些片段回答，不要用自己的知识补充；片段里没讲到的，直接说「录音里没讲到」，不要猜。
- 每个说法后面照抄出处，写成 [R1 00:12:34]，一个括号里只写一条录音的一个时间。
- R1、R2 只用在出处括号里，读者看不到这些编号；正文里提到某条录音时用它的标题（可简写），或说「一场分享」「另一场」。
- 先给结论，再给依据；保留具体的数字、做法和前提条件。回答简洁，不要客套话。
- 文字是语音识别的结果，可能有同音错别字，请按上下文理解。
- 称呼讲者用「讲者」或片段里的名字，不要用「他」「她」。
)"_s;

// The field names here are the keys parseUnderstanding looks up, and a key renamed on one side
// only would be ignored without an error. The 4 to 8 keywords are a request; the parser accepts
// any number.
const QString outputRules = uR"(Output JSON only, with these fields:
- "question": the question rewritten to stand on its own (resolve "the second one", "that", "他说的" from the earlier questions), in the question's language.
- "zh": 4 to 8 short Chinese keywords or phrases a speaker might actually say about it, including synonyms and casual wording.
- "en": 4 to 8 English keywords or phrases with the same meanings.
- "from", "to": dates (YYYY-MM-DD) only if the question names a time ("last week", "in November", "上周"); otherwise null.
- "series": one of the series names above only if the question names it; otherwise null.
- "kind": "overview" if it asks about the recordings as a whole (what did I learn, main themes, compare all), otherwise "specific".
Leave out filler words like how, what, 怎么, 什么.)"_s;

}  // namespace

// Uses the local calendar day: a recording made at 23:30 UTC on 1 May reads as 2 May at UTC+8.
QString dayText(const QDateTime& date) { return date.toLocalTime().date().toString(u"yyyy-MM-dd"_s); }

std::optional<QDate> parseDay(const QString& text)
{
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
    // The pattern checks only the shape, so 2025-02-30 gets this far and is turned away here as no
    // real date.
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// Today's date lets the model turn "last week" into the absolute dates that parseDay accepts. The
// output rules go last because they refer back to the series names and earlier questions above
// them.
QString understandingPrompt(const QString& question, const std::vector<AskEntry>& earlier, const QDateTime& today,
                            const QStringList& series)
{
    QStringList quoted;
    for (const QString& name : series)
        quoted.append(u"“"_s + name + u"”"_s);
    QString out = u"The user is searching their own recordings (talks, courses, meetings; Chinese and English, "
                  u"speech-recognized). Prepare the search for their question.\n"_s;
    out += u"Today is "_s + dayText(today) + u". Their series (named groups of recordings): "_s
           + (quoted.isEmpty() ? u"(none)"_s : quoted.join(u", "_s)) + u".\n"_s;
    if (!earlier.empty()) {
        QStringList blocks;
        // Links are removed before the cut, so the 600 counts only text that stays and no link is
        // split. earlierText passes its answers uncut.
        for (const AskEntry& e : lastEntries(earlier))
            blocks.append(u"Q: "_s + e.question + u"\nA: "_s + Graphemes::prefix(Ask::withoutLinks(e.answer), 600));
        out += u"Earlier questions and answers, for follow-ups:\n"_s + blocks.join(u"\n\n"_s) + u'\n';
    }
    out += u"\nQuestion: "_s + question;
    out += u"\n\n"_s + outputRules;
    return out;
}

AskUnderstanding parseUnderstanding(const QString& reply, const QString& question, const QStringList& series)
{
    // This fallback searches with the question as asked, with no terms, dates or series. Each
    // field below replaces its default only if its own value is valid, so one bad field does not
    // spoil the others.
    AskUnderstanding plan{question, {}, std::nullopt, std::nullopt, std::nullopt, false};
    // Taking the first opening brace to the last closing one drops any prose or code fence the
    // model puts around the object.
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    if (open < 0 || close < 0 || close <= open)
        return plan;
    const QJsonDocument document = Json::document(reply.mid(open, close - open + 1).toUtf8());
    if (!document.isObject())
        return plan;
    const QJsonObject o = document.object();
    if (const QJsonValue q = o.value(u"question"_s); q.isString() && !trimmedText(q.toString()).isEmpty())
        plan.question = trimmedText(q.toString());
    // Both languages go into one list, Chinese terms first. Repeated terms are kept.
    for (const QString& key : {u"zh"_s, u"en"_s}) {
        if (!o.value(key).isArray())
            continue;
        for (const QJsonValue& v : o.value(key).toArray())
            if (v.isString() && !trimmedText(v.toString()).isEmpty())
                plan.terms.append(trimmedText(v.toString()));
    }
    std::optional<QDateTime> from, to;
    if (const QJsonValue v = o.value(u"from"_s); v.isString())
        if (const auto day = parseDay(v.toString()))
            from = day->startOfDay();
    // The end is the start of the following day, so "2025-03-31" becomes 1 April 00:00 local time
    // and the whole of the 31st lies before it.
    if (const QJsonValue v = o.value(u"to"_s); v.isString())
        if (const auto day = parseDay(v.toString()))
            to = day->addDays(1).startOfDay();
    // Equal days pass as a one-day range, since the end has already moved on a day. From 10 March
    // to 8 March gives an end of 9 March, and both limits are dropped rather than swapped.
    if (from && to && !(*from < *to))
        from = to = std::nullopt;
    plan.from = from;
    plan.to = to;
    // Must match a known name exactly, including case, so a series the model invents or respells
    // sets no filter.
    if (const QJsonValue v = o.value(u"series"_s); v.isString() && series.contains(v.toString()))
        plan.series = v.toString();
    if (const QJsonValue v = o.value(u"kind"_s); v.isString() && v.toString().toLower() == u"overview"_s)
        plan.overview = true;
    return plan;
}

// There are only two sets of rules; languageInstruction follows either one and names the language
// to write in.
QString answerSystemPrompt(WriteLanguage language)
{
    const bool english = WriteLanguages::isNonChinese(language);
    return (english ? englishBase + EnglishPrompts::attribution() : chineseBase + Prompts::attribution()) + u'\n'
           + Prompts::languageInstruction(language);
}

// Returns nothing for an empty history, so callers can append it unconditionally without leaving a
// bare heading. Otherwise it ends in a blank line that sets off the question.
QString earlierText(const std::vector<AskEntry>& earlier, bool english)
{
    if (earlier.empty())
        return {};
    QStringList blocks;
    for (const AskEntry& e : lastEntries(earlier))
        blocks.append(english ? u"Q: "_s + e.question + u"\nA: "_s + Ask::withoutLinks(e.answer)
                              : u"问："_s + e.question + u"\n答："_s + Ask::withoutLinks(e.answer));
    return (english ? u"Earlier questions (for follow-ups):\n"_s : u"之前的问答（理解追问用）：\n"_s)
           + blocks.join(u"\n\n"_s) + u"\n\n"_s;
}

// The example citation must fit the material: excerpt lines carry times, while summaries are cited
// as whole recordings.
QString languageNote(WriteLanguage language, bool overview)
{
    const QString example = overview ? u"[R1]"_s : u"[R1 00:12:34]"_s;
    switch (language) {
    case WriteLanguage::zh: return u"\n\n（用简体中文回答，每个说法后面写出处 "_s + example + u"。）"_s;
    case WriteLanguage::zhHant: return u"\n\n（用繁體中文回答，每個說法後面寫出處 "_s + example + u"。）"_s;
    // Every language other than the two Chinese ones lands here, including any added to the enum
    // later, with the note in English.
    default:
        return u"\n\n(Answer in "_s + WriteLanguages::englishName(language) + u", and cite each point as "_s + example
               + u".)"_s;
    }
}

// The number must be the one used in the excerpt labels for the same source, or citations point to
// the wrong recording. Number 2 titled Intro gives: R2: “Intro” 2025-03-08.
QString header(int number, const AskSource& source, bool english)
{
    const QString n = u"R"_s + QString::number(number);
    return english ? n + u": “"_s + source.title + u"” "_s + dayText(source.date)
                   : n + u"：《"_s + source.title + u"》"_s + dayText(source.date);
}

QString excerptPrompt(const QString& question, const QString& excerpts, const std::vector<AskEntry>& earlier,
                      WriteLanguage language)
{
    const bool english = WriteLanguages::isNonChinese(language);
    QString out = english ? u"Excerpts from the recordings:\n"_s : u"录音片段：\n"_s;
    // An empty search is stated outright, which gives the rule about saying the recordings don't
    // cover something a case to act on.
    if (excerpts.isEmpty())
        out += english ? u"(Nothing in the recordings matched this question.)"_s : u"（录音里没有找到和这个问题有关的内容）"_s;
    else
        out += excerpts;
    out += u"\n\n"_s + earlierText(earlier, english);
    out += (english ? u"Question: "_s : u"问题："_s) + question;
    out += languageNote(language, false);
    return out;
}

// The first of each pair is the heading line and must already hold its R label, because no
// numbering is added here. The order of the pairs is kept.
QString overviewPrompt(const QString& question, const std::vector<std::pair<QString, QString>>& summaries,
                       const std::vector<AskEntry>& earlier, WriteLanguage language)
{
    const bool english = WriteLanguages::isNonChinese(language);
    QString out = english ? u"Below are summaries of the user's recordings, each labelled R1, R2… This question is "
                            u"about them as a whole, so cite whole recordings as [R1] (no time).\n"_s
                          : u"下面是用户几条录音的总结，每条标成 R1、R2……。这个问题问的是整体，引用时写到录音这一级，"
                            u"写成 [R1]（不写时间）。\n"_s;
    QStringList blocks;
    for (const auto& [head, summary] : summaries)
        blocks.append(head + u'\n' + trimmedText(summary));
    out += blocks.join(u"\n\n"_s);
    out += u"\n\n"_s + earlierText(earlier, english);
    out += (english ? u"Question: "_s : u"问题："_s) + question;
    out += languageNote(language, true);
    return out;
}

}  // namespace AskAll
