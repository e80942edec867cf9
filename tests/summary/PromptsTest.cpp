/*
 * Pins the text that goes into the model's prompts, in Chinese and in English. Whole prompts are
 * compared with golden files, while headings, cuts, ordering and empty input are checked on the
 * spot. Marks, outline, slides and stamped lines are turned into text by their own helpers, and
 * singlePrompt and partPrompt take the finished sections. A change in one helper can therefore
 * show up in several golden files as well as in that helper's own test.
 */
#include "summary/EnglishPrompts.h"
#include "summary/Marks.h"
#include "summary/Prompts.h"
#include "summary/SlideNotes.h"

#include "core/L10n.h"
#include "library/TranscriptTexts.h"
#include "support/Golden.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// The times matter as much as the words: SlideMaterial places slides against the starts 0, 45 and
// 725, and the golden texts carry the stamps made from them, such as 00:12:05 for 725.
const std::vector<TranscriptParagraph> spoken = {
    {0, 42.5, u"大家好，今天讲怎么把一场讲座整理成笔记。"_s},
    {45, 130, u"第一步是只记时间点和关键词，回家再对照录音补完整。"_s},
    {725, 760, u"张三：我补充一句，提问环节要集中问。"_s},
};

// Out of time order on purpose, and covering a padded note, a mark with neither note nor kind, and
// two different kinds.
const std::vector<Mark> marks = {
    {735, u"  这句要记住 "_s, MarkKind::quote},
    {50, QString(), std::nullopt},
    {740, u"查一下这本书"_s, MarkKind::lookup},
};

}  // namespace

TEST(Prompts, SystemPrompts)
{
    expectGolden(u"system-zh.txt"_s, Prompts::systemPrompt(WriteLanguage::zh));
    expectGolden(u"system-zhHant.txt"_s, Prompts::systemPrompt(WriteLanguage::zhHant));
    expectGolden(u"system-en.txt"_s, Prompts::systemPrompt(WriteLanguage::en));
    expectGolden(u"system-nb.txt"_s, Prompts::systemPrompt(WriteLanguage::nb));
    // The language's name has to turn up exactly twice, so losing either mention fails even if the
    // golden file is updated along with it.
    EXPECT_EQ(Prompts::systemPrompt(WriteLanguage::nb).count(u"Norwegian (Bokmål)"_s), 2);

    // The fixed places of the shared sentences: index 2 holds the speaker labels, 4 and 5 the
    // attribution, which is two lines long, and 6 the slide note.
    const QStringList zh = Prompts::systemPrompt(WriteLanguage::zh).split(u'\n');
    ASSERT_EQ(zh.size(), 8);
    EXPECT_EQ(zh[2], Prompts::speakerLabels());
    EXPECT_EQ(zh[4] + u'\n' + zh[5], Prompts::attribution());
    EXPECT_EQ(zh[6], Slides::promptNote());
    // French has no golden file. It shows that a language other than Chinese or English gets the
    // English lines, with its own language instruction as the last of the eight.
    const QStringList en = Prompts::systemPrompt(WriteLanguage::fr).split(u'\n');
    ASSERT_EQ(en.size(), 8);
    EXPECT_EQ(en[2], EnglishPrompts::speakerLabels());
    EXPECT_EQ(en[4] + u'\n' + en[5], EnglishPrompts::attribution());
    EXPECT_EQ(en[6], EnglishPrompts::slideNote());
    EXPECT_EQ(en[7], Prompts::languageInstruction(WriteLanguage::fr));
}

TEST(Prompts, SingleRequest)
{
    const SummaryTemplate& talk = SummaryTemplate::talk();
    // The outline comes in with spaces and line breaks around it, so the golden text also fixes
    // how these are trimmed.
    expectGolden(u"single-zh.txt"_s,
                 Prompts::singlePrompt(talk.instruction, u"12:40"_s, Outline::section(u"  一、记笔记\n二、提问\n "_s, false),
                                       Marks::section(marks, false), {u"张三"_s, u"《论语》"_s},
                                       Transcript::stampedLines(spoken), false));
    // Index 1 is the lecture template; SummaryTemplateTest pins that order.
    const SummaryTemplate& lecture = SummaryTemplate::builtIns()[1];
    const QString en = Prompts::singlePrompt(lecture.instructionFor(true), u"1:02:03"_s, Outline::section({}, true),
                                             Marks::section({}, true), {}, Transcript::stampedLines(spoken), true);
    expectGolden(u"single-en.txt"_s, en);
    // Nothing between the length line and the transcript header without outline, marks and terms.
    EXPECT_TRUE(en.contains(EnglishPrompts::rules() + u"\n\nRecording length: 1:02:03\n\nTranscript:\n[00:00:00] "_s));
}

TEST(Prompts, PartsAndTheirMerge)
{
    // The part's span of 45 to 130 s is widened by 30 s on both sides, to 15 to 160. Of the marks
    // at 735, 50 and 740 only the one at 50 falls inside.
    const auto partMarks = Marks::within(marks, 45 - 30, 130 + 30);
    ASSERT_EQ(partMarks.size(), 1u);
    expectGolden(u"part-zh.txt"_s,
                 Prompts::partPrompt(2, 3, u"00:00:45–00:02:10"_s, Marks::partSection(partMarks, false), {u"张三"_s},
                                     Transcript::stampedLines({spoken[1]}), false));
    expectGolden(u"part-en.txt"_s, Prompts::partPrompt(1, 7, u"00:00:00–00:45:00"_s, Marks::partSection({}, true), {},
                                                       Transcript::stampedLines({spoken[0]}), true));
    const QStringList notes = {u"[00:00:00] 开场"_s, u"[00:00:45] 方法"_s, u"[00:12:05] 提问"_s};
    // Unlike the single and part prompts, the merge takes the marks and the outline raw and words
    // these sections itself.
    expectGolden(u"merge-zh.txt"_s, Prompts::mergePrompt(SummaryTemplate::talk(), notes, u"1:35:00"_s, marks,
                                                         u"大纲一"_s, false));
    expectGolden(u"merge-en.txt"_s, Prompts::mergePrompt(SummaryTemplate::defaultFor(RecordingKind::inPerson), notes,
                                                         u"1:35:00"_s, {}, QString(), true));
}

TEST(Prompts, MarksAndOutline)
{
    // 725 s is 12 min 5 s and 3723 s is 1 h 2 min 3 s. A note of blanks counts as no note, and the
    // placeholder can stand beside a kind, as the last case shows.
    EXPECT_EQ(Marks::promptLine({725, u"这句要记住"_s, MarkKind::quote}, false), u"[00:12:05]（金句） 这句要记住"_s);
    EXPECT_EQ(Marks::promptLine({3723, u" "_s, std::nullopt}, false), u"[01:02:03]（没写笔记）"_s);
    EXPECT_EQ(Marks::promptLine({725, u"remember this"_s, MarkKind::quote}, true), u"[00:12:05] (Quote) remember this"_s);
    EXPECT_EQ(Marks::promptLine({3723, QString(), MarkKind::question}, true), u"[01:02:03] (Question) (no note)"_s);

    const QString one = Marks::section({{10, QString(), std::nullopt}}, false);
    EXPECT_TRUE(one.contains(u"按了 1 次"_s));
    EXPECT_TRUE(one.contains(u"\n[00:00:10]（没写笔记）\n"_s));
    EXPECT_TRUE(one.endsWith(u"围绕笔记写。其他小节照常写。\n\n"_s));
    // The question comes first both in the list and by time, yet the guidance for quotes is
    // written first: its order does not follow the marks.
    const QString two = Marks::section({{10, u"a"_s, MarkKind::question}, {20, u"b"_s, MarkKind::quote}}, true);
    EXPECT_LT(two.indexOf(u"for a Quote marker"_s), two.indexOf(u"for a Question marker"_s));
    EXPECT_TRUE(two.contains(u"build the point around it; for a Quote marker"_s));
    EXPECT_TRUE(Marks::partSection({}, false).isEmpty());

    EXPECT_TRUE(Outline::section(u" \n\t\n"_s, false).isEmpty());
    // The line break in front does not use up any of the 6000 characters, so the outline is
    // trimmed before it is cut. Cutting first would leave only 5999.
    const QString cut = Outline::section(u"\n"_s + QString(7000, u'纲'), false);
    EXPECT_TRUE(cut.endsWith(QString(6000, u'纲') + u"\n\n"_s));
    EXPECT_FALSE(cut.contains(QString(6001, u'纲')));

    // Given as 30, 10, 20, the result is 10 then 20: the marks are sorted as well as filtered.
    const auto within = Marks::within({{30, u"a"_s, {}}, {10, u"b"_s, {}}, {20, u"c"_s, {}}}, 10, 20);
    ASSERT_EQ(within.size(), 2u);
    EXPECT_EQ(within[0].note, u"b"_s);  // both ends included, by time

    // The keys are paragraph indexes. A mark at 4 s, before the first paragraph starts, still goes
    // to paragraph 0, while one at 25 s belongs to the paragraph running from 20 to 30.
    const std::vector<TranscriptParagraph> two_ = {{10, 19, u"x"_s}, {20, 30, u"y"_s}};
    const auto beside = Marks::byParagraph({{25, {}, {}}, {4, {}, {}}}, two_);
    EXPECT_EQ(beside.at(0).front().time, 4);
    EXPECT_EQ(beside.at(1).front().time, 25);
    EXPECT_TRUE(Marks::byParagraph({{1, {}, {}}}, {}).empty());

    // Marks::markdown is given no language, so the interface language is set before its Chinese
    // heading is expected.
    L10n::useInterfaceLanguage(false);
    // Times are cut down to whole seconds, 4.5 giving 00:04, and hours appear only from one hour
    // on. Without a note the star stands alone, even for a mark that has a kind.
    EXPECT_EQ(Marks::markdown({{4.5, QString(), std::nullopt}, {725, u"这句要记住"_s, MarkKind::quote},
                               {3723, QString(), MarkKind::key}}),
              u"## 我的标记\n\n- 00:04 ★\n- 12:05 【金句】这句要记住\n- 1:02:03 ★\n"_s);
    EXPECT_TRUE(Marks::markdown({}).isEmpty());
}

TEST(Prompts, SlideMaterial)
{
    const std::vector<Slide> slides = {{44, u"a.jpg"_s, u"笔记方法\n  三层结构 "_s}, {5, u"b.jpg"_s, QString()},
                                       {725, u"c.jpg"_s, u"提问"_s}};
    const auto merged = Slides::mergedIntoParagraphs(spoken, slides);
    // Three paragraphs and two slides: the slide at 5 s has no text and adds no entry.
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[1].text, u"【幻灯片】笔记方法 / 三层结构"_s);  // after the paragraph at 0, before the one at 45
    EXPECT_EQ(merged[1].start, 44);
    EXPECT_EQ(merged[3].text, u"【幻灯片】提问"_s);  // a slide at a paragraph's start goes before it
    EXPECT_EQ(merged[4].text, spoken[2].text);
    EXPECT_EQ(Slides::mergedIntoParagraphs(spoken, {}), spoken);
    // Over the budget: each slide keeps the larger of 60 and the budget over the slides.
    std::vector<Slide> many;
    // Every slide has a character of its own, so dropping repeated lines cannot interfere. With
    // 200 slides the share of each is no more than 60, and the 400 characters are cut to that
    // minimum.
    for (int i = 0; i < 200; ++i)
        many.push_back(Slide{1, u"x.jpg"_s, QString(400, QChar(0x4E00 + i))});
    const auto cut = Slides::mergedIntoParagraphs(spoken, many);
    EXPECT_EQ(cut[1].text, u"【幻灯片】"_s + QString(60, QChar(0x4E00)) + u"…"_s);
    // A line every slide repeats (a footer) shows once; a slide of repeats only adds nothing.
    const auto footers = Slides::mergedIntoParagraphs(
        {}, {{1, u"a"_s, u"第一页内容\n版权所有 某某大学"_s}, {2, u"b"_s, u"第二页完全不同\n版权所有 某某大学"_s},
             {3, u"c"_s, u"版权所有 某某大学"_s}});
    // The footer stays with the first slide only. The second keeps its own line, and the third,
    // left with nothing, disappears.
    ASSERT_EQ(footers.size(), 2u);
    EXPECT_EQ(footers[1].text, u"【幻灯片】第二页完全不同"_s);
    // Blank lines go, runs of spaces and tabs become one space, and lines are joined with a slash.
    // The limit counts text only: at 5 the result is five characters plus the ellipsis.
    EXPECT_EQ(Slides::oneLine(u"  two   words \n\n a\tb "_s, 100), u"two words / a b"_s);
    EXPECT_EQ(Slides::oneLine(u"  two   words \n\n a\tb "_s, 5), u"two w…"_s);

    // Both ends count, and so does the slide without text.
    EXPECT_EQ(Slides::within(slides, 5, 44).size(), 2u);
    // Here the lines of one slide are joined with a space rather than a slash, and a slide without
    // text gets no bullet.
    EXPECT_EQ(Slides::cleanupNote(slides),
              u"这段时间屏幕上幻灯片的文字（自动识别，只作参考：人名、书名、术语读音相同或相近时按这里的写法，不要把幻灯片内容加进段落）：\n"
              u"- 笔记方法 三层结构\n- 提问\n\n"_s);
    // With no readable text on any slide the introduction is left out too, so the prompt gets no
    // heading with nothing under it.
    EXPECT_TRUE(Slides::cleanupNote({{1, u"x"_s, u" \n"_s}}).isEmpty());
}
