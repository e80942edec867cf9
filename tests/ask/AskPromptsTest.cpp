/*
 * Pins the wording of the prompts for questions about recordings. The functions under test take
 * plain values, so no library, model or service is needed. A bool at the end of a call picks the
 * English texts when true and the Chinese ones when false. Earlier answers enter a prompt through
 * the earlier block, which takes out the app's own links first. Most expected texts are written
 * out here, while four system prompts are compared with golden files.
 */
#include "ask/AskPrompts.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString golden(const QString& name)
{
    QFile file(QStringLiteral(ORLATCH_ASK_GOLDEN) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The date is fixed at the epoch, as the texts compared here contain no date.
AskEntry entry(const QString& q, const QString& a) { return {q, a, QDateTime::fromSecsSinceEpoch(0)}; }

}  // namespace

TEST(AskPromptsTest, SystemPromptsWordForWord)
{
    const std::vector<std::pair<WriteLanguage, QString>> cases = {
        {WriteLanguage::zh, u"ask-system-zh.txt"_s},
        {WriteLanguage::zhHant, u"ask-system-zhHant.txt"_s},
        {WriteLanguage::en, u"ask-system-en.txt"_s},
        {WriteLanguage::fr, u"ask-system-fr.txt"_s},
    };
    for (const auto& [language, file] : cases)
        EXPECT_EQ(Ask::systemPrompt(language), golden(file)) << file.toStdString();
    // Japanese has no golden file in the list above, so the language rule that ends its prompt is
    // checked by itself.
    EXPECT_TRUE(Ask::systemPrompt(WriteLanguage::ja).endsWith(u"Write everything in Japanese, whatever language the transcript is in: headings, the title, every bullet and answer. Translate the template's section headings into Japanese as well. Keep names, product names and quotes as they were spoken. The bracketed times stay exactly as [HH:MM:SS]."_s));
}

TEST(AskPromptsTest, EarlierBlockKeepsTheLastThree)
{
    // No entries give an empty string without a heading, so a prompt can take in the block as it
    // is.
    EXPECT_EQ(Ask::earlierBlock({}, false), u""_s);
    EXPECT_EQ(Ask::earlierBlock({entry(u"甲"_s, u"乙"_s)}, false), u"之前的问答（理解追问用）：\n问：甲\n答：乙\n\n"_s);
    // Of four entries the first drops out, and 2, 3 and 4 keep their order.
    const std::vector<AskEntry> four = {entry(u"1"_s, u"a"_s), entry(u"2"_s, u"b"_s), entry(u"3"_s, u"c"_s),
                                        entry(u"4"_s, u"d"_s)};
    EXPECT_EQ(Ask::earlierBlock(four, true),
              u"Earlier questions (for follow-ups):\nQ: 2\nA: b\n\nQ: 3\nA: c\n\nQ: 4\nA: d\n\n"_s);
}

TEST(AskPromptsTest, EarlierAnswersLoseTheirLinkTargets)
{
    // The kest-open and orlatch links lose their brackets and target and leave the label. The web
    // link and the bare citation [第3场 1:00:00] stay whole.
    const QString stored = u"见 [第2场 12:34](kest-open:2025-01-02_030405@754)，又见 [R1 00:00:05](orlatch://open/x?t=5)"
                           u"和 [网页](https://example.com) 与 [第3场 1:00:00]。"_s;
    EXPECT_EQ(Ask::withoutLinks(stored),
              u"见 第2场 12:34，又见 R1 00:00:05和 [网页](https://example.com) 与 [第3场 1:00:00]。"_s);
    EXPECT_EQ(Ask::earlierBlock({entry(u"问"_s, stored)}, false),
              u"之前的问答（理解追问用）：\n问：问\n答："_s + Ask::withoutLinks(stored) + u"\n\n"_s);
}

TEST(AskPromptsTest, WholeMaterialPartAndNotesPrompts)
{
    const std::vector<AskEntry> one = {entry(u"早先"_s, u"答过"_s)};
    EXPECT_EQ(Ask::prompt(u"讲了「什么」？"_s, u"[00:00:01] 你好"_s, {}, false),
              u"转写稿：\n[00:00:01] 你好\n\n问题：讲了「什么」？"_s);
    // Braces in a question come through as typed: {question} isn't taken for a placeholder.
    EXPECT_EQ(Ask::prompt(u"What {question}?"_s, u"[00:00:01] hi"_s, one, true),
              u"Transcript:\n[00:00:01] hi\n\nEarlier questions (for follow-ups):\nQ: 早先\nA: 答过\n\nQuestion: What {question}?"_s);

    EXPECT_EQ(Ask::extractPrompt(u"问"_s, u"[00:01:00] 段"_s, 2, 5, false),
              u"下面是一段长录音转写稿的第 2/5 部分。用户的问题是：「问」\n"
              u"请从这一部分里摘出和这个问题有关的内容：每条一行，开头写 [HH:MM:SS]，保留原话里的具体数字、做法和条件。\n"
              u"这一部分里没有相关内容，就只输出一个字：无\n\n转写稿：\n[00:01:00] 段"_s);
    EXPECT_EQ(Ask::extractPrompt(u"Q"_s, u"[00:01:00] part"_s, 2, 5, true),
              u"Below is part 2 of 5 of a long recording's transcript. The user's question is: “Q”\n"
              u"Pull out everything in this part that bears on the question: one item per line, starting with "
              u"[HH:MM:SS], keeping the specific numbers, practices, and conditions that were said.\n"
              u"If nothing in this part is relevant, output only one word: none\n\nTranscript:\n[00:01:00] part"_s);

    // 无 and none count as nothing found, whatever their case, outer blanks or closing full stop,
    // and so does an empty result. The last two entries are kept untouched, trailing space
    // included, since a sentence such as the last isn't recognised as none.
    const QStringList results = {u"无"_s, u" 无。 "_s, u"none"_s, u" None. \n"_s, u""_s, u"[00:00:09] 有用 "_s,
                                 u"Nothing relevant."_s};
    EXPECT_EQ(Ask::notesPrompt(u"问"_s, results, one, false),
              u"下面是从一段长录音里摘出的、和问题有关的内容（每行开头是录音里的时间）：\n"
              u"[00:00:09] 有用 \nNothing relevant.\n\n之前的问答（理解追问用）：\n问：早先\n答：答过\n\n问题：问"_s);
    EXPECT_EQ(Ask::notesPrompt(u"Q"_s, {u"NONE"_s, u"无."_s}, {}, true),
              u"Below is what was pulled from a long recording as relevant to the question (each line starts with "
              u"its time in the recording):\n(Nothing in the recording relates to this question.)\n\nQuestion: Q"_s);
    // An empty list reads the same as one in which each part found nothing.
    EXPECT_EQ(Ask::notesPrompt(u"问"_s, {}, {}, false),
              u"下面是从一段长录音里摘出的、和问题有关的内容（每行开头是录音里的时间）：\n"
              u"（录音里没有找到和这个问题有关的内容）\n\n问题：问"_s);
}
