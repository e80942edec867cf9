/*
 * Checks the texts that are sent to a language model at each stage of making a report: term check,
 * outline, part notes, chapters, questions, gap filling and review. Whole prompts are compared
 * through expectGolden under a file name, while edge cases look only at a start, an end or a
 * fragment. The stages share one short transcript and one outline, so a change to either fixture
 * reaches several expected texts at once. The last test covers the recording month that the
 * outline and chapter prompts receive as text.
 */
#include "report/ReportPrompts.h"

#include "library/TranscriptTexts.h"
#include "support/Golden.h"
#include "support/ScopedEnv.h"

#include "support/Testing.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// The slide paragraph comes first and shares its start with the first spoken one, so tests can
// drop it without changing the time range of 0 to 1200.
const std::vector<TranscriptParagraph> spoken = {
    {0, 40, u"【幻灯片】找词的 11 种方法 / Ahrefs"_s},
    {0, 60, u"主持人：大家好，今天请到老王讲找词。"_s},
    {60, 1200, u"老王：第一个方法是看对手，用 Ahrefs 和 Semrush，我一个月做到 1,000 美元。"_s},
};

// Titles and thesis carry == marks, which the plain outline text must lose. The second Q&A segment
// has no title, and the chapter labels differ from their titles so that both can be seen in the
// output.
ReportOutline sampleOutline()
{
    ReportOutline o;
    o.title = u"==找词==：从对手出发"_s;
    o.thesis = u"SEO 的核心是==找词=="_s;
    o.chapters = {{u"c1"_s, u"开场"_s, u"开场：==嘉宾=="_s, 0, 60, {}, {}},
                  {u"c2"_s, u"找词"_s, u"找词：从对手出发的方法"_s, 60, 1200, u"先看对手"_s, {}}};
    o.qaStart = 1200;
    o.qaSegments = {{1200, u"预备的问题"_s}, {1800, QString()}};
    o.qaTopics = {u"找词"_s, u"外链"_s};
    o.corrections = {{u"Semrash"_s, u"Semrush"_s}, {u"啊吹夫"_s, u"Ahrefs"_s}};
    return o;
}

}  // namespace

TEST(ReportPrompts, SharedPieces)
{
    // Empty input gives an empty string, not a heading with nothing under it, so these pieces can
    // be joined into a prompt unconditionally.
    EXPECT_EQ(ReportPrompts::keywordTable({}), QString());
    EXPECT_EQ(ReportPrompts::correctionTable({}), QString());
    EXPECT_EQ(ReportPrompts::userOutline(u" \n\n \n"_s), QString());
    EXPECT_TRUE(ReportPrompts::keywordTable({u"Ahrefs"_s, u"找词"_s}).endsWith(u"：Ahrefs、找词\n\n"_s));
    EXPECT_TRUE(ReportPrompts::correctionTable(sampleOutline().corrections)
                    .endsWith(u"：Semrash → Semrush；啊吹夫 → Ahrefs\n\n"_s));
    // Blank lines around the outline go and the rest is cut: of 7000 characters 6000 remain,
    // followed by one blank line.
    const QString outline = ReportPrompts::userOutline(u"\n\n"_s + QString(7000, u'纲') + u"\n"_s);
    EXPECT_TRUE(outline.endsWith(u"：\n"_s + QString(6000, u'纲') + u"\n\n"_s));
    EXPECT_EQ(ReportPrompts::writingRules().count(u'\n'), 10);
    EXPECT_TRUE(ReportPrompts::jsonOnly().startsWith(u"\n这次你写的是网页内容"_s));

    ReportOutline o = sampleOutline();
    // The times come from seconds, so 60 is 00:01:00 and 1200 is 00:20:00. The untitled Q&A
    // segment adds nothing to the last line.
    EXPECT_EQ(ReportPrompts::outlineText(o),
              u"标题：找词：从对手出发\n一句话：SEO 的核心是找词\n01 [00:00:00] 开场：开场：嘉宾\n"
              u"02 [00:01:00] 找词：找词：从对手出发的方法\n答疑 [00:20:00]：预备的问题"_s);
    o.thesis.clear();
    // With no titled segment the Q&A line stays, because its start time is still known, and ends
    // at the colon.
    o.qaSegments = {{1200, QString()}};
    EXPECT_TRUE(ReportPrompts::outlineText(o).endsWith(u"方法\n答疑 [00:20:00]："_s));
    // Without thesis and Q&A start both lines disappear, so 100 chapters and the title make
    // exactly 101 lines. Numbers are padded to two digits and simply grow wider at 100.
    o.qaStart.reset();
    o.chapters.resize(100, o.chapters[0]);
    const QStringList lines = ReportPrompts::outlineText(o).split(u'\n');
    EXPECT_EQ(lines.size(), 101);
    EXPECT_TRUE(lines[10].startsWith(u"10 ["_s));
    EXPECT_TRUE(lines[100].startsWith(u"100 ["_s));
}

TEST(ReportPrompts, TermCheckAndReview)
{
    const std::vector<ReportTermCandidate> candidates = {{u"Semrash"_s, 2, u"用 Ahrefs 和 Semrash"_s},
                                                         {u"Tolyfe"_s, 1, u"偷 Tolyfe 找工具"_s}};
    QStringList slides;
    // The 200 words run from w0 to w199. Only the first 150 are listed, so w149 is the last, and
    // the summary is cut from 5000 to 3000 characters.
    for (int i = 0; i < 200; ++i)
        slides << u"w%1"_s.arg(i);
    const QString summary = QString(5000, u'总');
    expectGolden(u"report-term-check.txt"_s,
                 ReportPrompts::termCheck(candidates, slides.mid(0, 3), {u"找词"_s}, u"# 找词\n要点"_s));
    const QString full = ReportPrompts::termCheck(candidates, slides, {}, summary);
    EXPECT_TRUE(full.contains(u"、w149\n\n这场分享的总结（帮你理解在讲什么）：\n"_s + QString(3000, u'总') + u"\n\n要判断"_s));
    EXPECT_FALSE(full.contains(u"w150"_s));
    // With no slide words that section vanishes together with its heading, and the summary follows
    // the instructions directly.
    const QString bare = ReportPrompts::termCheck({}, {}, {}, u"s"_s);
    EXPECT_FALSE(bare.contains(u"幻灯片上出现过"_s));
    EXPECT_TRUE(bare.contains(u"只输出 JSON。\n\n这场分享的总结"_s));
    EXPECT_TRUE(bare.endsWith(u"要判断的词（附转写里的上下文）：\n"_s));

    expectGolden(u"report-review.txt"_s, ReportPrompts::editorReview(u"第1章 [开场] 开场（00:00:00–00:01:00）"_s, WriteLanguage::zh));
    // Traditional Chinese is named with the same word as simplified, and Japanese by its English
    // name.
    EXPECT_TRUE(ReportPrompts::editorReview(u"s"_s, WriteLanguage::zhHant).contains(u"原来的语言（中文）"_s));
    EXPECT_TRUE(ReportPrompts::editorReview(u"s"_s, WriteLanguage::ja).contains(u"原来的语言（Japanese）"_s));
    expectGolden(u"report-part-notes.txt"_s,
                 ReportPrompts::partNotes(u"00:00:00–00:20:00"_s, Transcript::stampedLines(spoken), {u"找词"_s}));
}

TEST(ReportPrompts, StagePrompts)
{
    const ReportOutline o = sampleOutline();
    const QString lines = Transcript::stampedLines(spoken);
    expectGolden(u"report-outline.txt"_s, ReportPrompts::outline(u"35:00"_s, u"2025-03"_s, u"一、找词\n"_s, {u"找词"_s},
                                                                 u"# 找词\n总结"_s, nullptr, lines));
    const QString notes = u"[00:00:00] 开场"_s;
    // Passing notes changes the source material: the prompt then ends with the notes instead of
    // the transcript lines. The empty outline and keyword list leave no gap between the recording
    // month and the summary.
    const QString withNotes = ReportPrompts::outline(u"35:00"_s, u"2025-03"_s, {}, {}, u"总结"_s, &notes, lines);
    EXPECT_TRUE(withNotes.endsWith(u"总结\n\n各段笔记（转写稿太长，先分段做的笔记）：\n[00:00:00] 开场"_s));
    EXPECT_TRUE(withNotes.contains(u"录制于 2025-03\n\n已有的总结"_s));

    const std::vector<TranscriptParagraph> piece(spoken.begin() + 1, spoken.end());
    // This is piece index 1 of 3 of chapter 2. The index counts from zero while the chapter number
    // counts from one. The struct holds pointers, so the outline and the paragraphs must outlive
    // it.
    const ReportPrompts::ChapterPiece second{2, &o.chapters[1], 1, 3, &piece};
    expectGolden(u"report-chapter-zh.txt"_s, ReportPrompts::chapter(second, false, u"2025-03"_s, o, {u"找词"_s}));
    // A chapter in a single piece must not be described as a partial text. The 20 minutes come
    // from the paragraphs (0 to 1200), not from the chapter, which lasts only one minute.
    const QString en = ReportPrompts::chapter({1, &o.chapters[0], 0, 1, &piece}, true, u"2025-03"_s, o, {});
    expectGolden(u"report-chapter-en.txt"_s, en);
    EXPECT_FALSE(en.contains(u"部分原文"_s));
    EXPECT_TRUE(en.contains(u"约 20 分钟，写 4～7 块"_s));

    expectGolden(u"report-qa.txt"_s, ReportPrompts::questions(u"预备的问题"_s, piece, o, {}));
    // Without a segment title the prompt opens with a general sentence, and its time range is
    // taken from the paragraphs.
    EXPECT_TRUE(ReportPrompts::questions({}, piece, o, {}).startsWith(u"下面是一场分享问答环节的一部分转写原文（00:00:00–00:20:00）"_s));

    ReportChapter filled = o.chapters[1];
    ReportBlock b;
    b.title = u"A/B 看流量"_s;
    b.items = {u"用 Ahrefs"_s};
    filled.blocks = {b};
    // The first missing item is given as 1000 while its context keeps the spoken form 1,000, so
    // the prompt has to carry both.
    expectGolden(u"report-gap-fill.txt"_s,
                 ReportPrompts::gapFill(filled, {{u"1000"_s, u"做到 1,000 美元"_s}, {u"Semrush"_s, u"和 Semrush"_s}},
                                        o.corrections, {}));
}

TEST(ReportPrompts, Month)
{
    // The month depends on the local time zone, so the test fixes one; otherwise the result would
    // vary with the machine.
    ScopedEnv tz("TZ", "Asia/Shanghai");
    // 2025-03-31 16:30 UTC is already April in Shanghai.
    const QDateTime late(QDate(2025, 3, 31), QTime(16, 30), Qt::UTC);
    EXPECT_EQ(ReportMonth::text(late), u"2025-04"_s);
    // One hour earlier it is 23:30 on 31 March in Shanghai, so the month does not change yet.
    EXPECT_EQ(ReportMonth::text(QDateTime(QDate(2025, 3, 31), QTime(15, 30), Qt::UTC)), u"2025-03"_s);
}
