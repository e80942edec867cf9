/*
 * Tests the steps that proofread a transcript with a language model: splitting paragraphs into
 * blocks, building prompts, reading the replies and merging them into a CleanupState. The state
 * ties the steps together: merge writes corrected paragraphs, terms and unchanged keys into it,
 * and pending reads it to decide what still has to be asked. Paragraphs are matched by their start
 * and end times, so those must survive the trip through a reply that carries only whole seconds.
 * Most expectations sit right at a limit, such as 1300 characters for a block or 80 terms.
 */
#include "summary/Cleanup.h"

#include "library/TranscriptTexts.h"
#include "support/Golden.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// Times are in seconds: 65.9 is the paragraph stamped [00:01:05] in the replies below.
TranscriptParagraph para(double start, double end, const QString& text) { return {start, end, text}; }

}  // namespace

TEST(Cleanup, BlocksAndPendingParagraphs)
{
    const std::vector<TranscriptParagraph> four = {para(0, 1, QString(500, u'a')), para(1, 2, QString(500, u'b')),
                                                   para(2, 3, QString(300, u'c')), para(3, 4, QString(100, u'd'))};
    // 500 + 500 + 300 = 1300 characters fill the first block, and the last 100 would overrun it,
    // so they start a second one.
    const auto blocks = Cleanup::blocks(four);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size(), 3u);
    EXPECT_EQ(blocks[1].size(), 1u);
    // A paragraph of 1300 characters stays whole, but not even one more character joins it.
    EXPECT_EQ(Cleanup::blocks({para(0, 1, QString(1300, u'x')), para(1, 2, u"y"_s)}).size(), 2u);
    EXPECT_TRUE(Cleanup::blocks({}).empty());

    const TranscriptParagraph short_ = para(0, 1, QString(29, u's'));
    const TranscriptParagraph long_ = para(1, 2, QString(30, u'l'));
    const TranscriptParagraph changed = para(2, 3, u"原文"_s);
    const TranscriptParagraph fresh = para(3, 4, u"还没校对"_s);
    CleanupState state;
    // The first two entries equal their raw text; the third has the times of `changed` with other
    // text, so it counts as corrected.
    state.paragraphs = {short_, long_, {2, 3, u"改过的"_s}};
    // short_ is also unchanged, but at 29 characters it is not worth asking again; `fresh` is
    // pending because the state has no entry for its times.
    auto pending = Cleanup::pending({short_, long_, changed, fresh}, state);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], long_);  // unchanged, 30 characters, not marked unchanged
    EXPECT_EQ(pending[1], fresh);
    // With its key marked unchanged, long_ is settled too, and only `fresh` remains.
    state.unchanged = {Cleanup::key(1, 2)};
    EXPECT_EQ(Cleanup::pending({short_, long_, changed, fresh}, state).size(), 1u);
    // The length limit spares only paragraphs already in the state: with an empty state the short
    // one is pending as well.
    EXPECT_EQ(Cleanup::pending({short_, fresh}, CleanupState{}).size(), 2u);

    // A whole number keeps one decimal. Keys are compared as text, so one time must always be
    // written the same way.
    EXPECT_EQ(Cleanup::key(12, 61.44), u"12.0-61.44"_s);
    // The tail comes from the last paragraph that starts strictly before the given time: 2.5 finds
    // the one at 2, whereas 2 itself falls back to the one at 1. A text shorter than the limit is
    // returned whole, and nothing before 0 gives no tail.
    EXPECT_EQ(Cleanup::previousTail(state, 2, 2.5), u"过的"_s);
    EXPECT_EQ(Cleanup::previousTail(state, 2, 2), u"ll"_s);
    EXPECT_EQ(Cleanup::previousTail(state, 150, 1), QString(29, u's'));
    EXPECT_FALSE(Cleanup::previousTail(state, 150, 0));
    // Input order does not matter. The 50 s gap between 50 and 100 is bridged, while the 150 s gap
    // up to 300 splits the ranges.
    const auto ranges = Cleanup::uncoveredRanges({para(300, 320, {}), para(0, 50, {}), para(100, 150, {})});
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (TimeSpan{0, 150}));
    EXPECT_EQ(ranges[1], (TimeSpan{300, 320}));
}

TEST(Cleanup, Prompts)
{
    EXPECT_EQ(Cleanup::systemPrompt().count(u'\n'), 7);
    const std::vector<TranscriptParagraph> block = {para(65.9, 80, u"大家好，今天请到了之远老师。"_s),
                                                    para(81, 95, u"他讲一讲论语里的学而时习之。"_s)};
    // Without any context the prompt opens directly with the request, with no empty sections ahead
    // of it.
    EXPECT_TRUE(Cleanup::blockPrompt(block, {}, std::nullopt, {}, {}).startsWith(u"请校对下面的段落。"_s));
    expectGolden(u"cleanup-block.txt"_s, Cleanup::blockPrompt(block, {u"知远"_s, u"论语"_s}, u"上一段最后几句"_s,
                                                              {u"Orlatch"_s, u"知远"_s}, {u"知远←之远、知园"_s}));
    expectGolden(u"cleanup-terms.txt"_s, Cleanup::termPrompt(Transcript::stampedLines(block), {u"Orlatch"_s}));
    EXPECT_TRUE(Cleanup::termPrompt(u"x"_s, {}).startsWith(u"下面是一段录音的自动识别稿"_s));
}

TEST(Cleanup, ReadingABlockReply)
{
    const QString raw100 = QString(100, u'原');
    const std::vector<TranscriptParagraph> block = {para(65.9, 80, u"你好大家好我们开始吧"_s), para(90, 100, raw100),
                                                    para(110, 120, QString(10, u'短')), para(130, 140, QString(40, u'中')),
                                                    para(150, 160, u"没有回答的这一段还要再问"_s)};
    const QString reply = u"[00:01:05] 你好，大家好。\n"_s                          // matched despite the 0.9 s
                          u"[00:01:30] "_s + QString(50, u'改') + u"\n"_s          // ratio 0.5: rejected
                          u"[00:01:50] "_s + QString(30, u'长') + u"\n"_s          // ratio 3, only 20 longer: kept
                          u"[00:02:10] "_s + QString(72, u'多') + u"\n"_s          // ratio 1.8, 32 longer: rejected
                          u"  说明：以下是校对结果  \n"_s
                          u"术语：GPT-4o / Claude、张三 李四、《论语》、无、"_s + QString(21, u'长') + u"\n"_s
                          u"人名：张三←章三、张山；李四<李司"_s;
    const Cleanup::Reply parsed = Cleanup::parseReply(reply, block);
    // The result has one paragraph for each in the block: a rejected or unanswered one keeps its
    // raw text.
    ASSERT_EQ(parsed.paragraphs.size(), block.size());
    EXPECT_EQ(parsed.paragraphs[0].text, u"你好，大家好。"_s);
    // The start comes from the block, not from the stamp, which would have cut it to 65.
    EXPECT_EQ(parsed.paragraphs[0].start, 65.9);
    EXPECT_EQ(parsed.paragraphs[1].text, raw100);
    EXPECT_EQ(parsed.paragraphs[2].text, QString(30, u'长'));
    EXPECT_EQ(parsed.paragraphs[3].text, QString(40, u'中'));
    // A space splits the two Chinese names but not "GPT-4o / Claude". Book title marks are
    // stripped, the word for "none" is dropped, and so is a term of 21 characters.
    EXPECT_EQ(parsed.terms, (QStringList{u"GPT-4o / Claude"_s, u"张三"_s, u"李四"_s, u"论语"_s}));
    // A plain < is read as the arrow and written back as one.
    EXPECT_EQ(Cleanup::names(reply), (QStringList{u"张三←章三、张山"_s, u"李四←李司"_s}));

    const Cleanup::BlockReply read = Cleanup::readBlockReply(reply, block);
    ASSERT_EQ(read.answered.size(), 2u);
    // The two rejected paragraphs count as missing along with the one never mentioned, and they
    // are returned with their raw text so they can be asked again.
    ASSERT_EQ(read.missing.size(), 3u);
    EXPECT_EQ(read.missing[0], block[1]);
    // Echoed word for word: answered, and its key becomes unchanged on merging.
    const QString echoed = Transcript::stampedLine(block[4]);
    const Cleanup::BlockReply echo = Cleanup::readBlockReply(echoed, {block[4]});
    ASSERT_EQ(echo.answered.size(), 1u);
    CleanupState state;
    // merge compares the answers with the raw block in the last argument; equal text records the
    // key, which keeps pending from offering the paragraph again.
    Cleanup::merge(echo.answered, {u"论语"_s}, state, {block[4]});
    EXPECT_EQ(state.unchanged, QStringList{Cleanup::key(150, 160)});
    EXPECT_EQ(state.terms, QStringList{u"论语"_s});
    // A reply without stamps answers nothing.
    EXPECT_TRUE(Cleanup::readBlockReply(u"抱歉，我无法完成。"_s, block).answered.empty());
}

TEST(Cleanup, TermsNamesAndMerging)
{
    EXPECT_TRUE(Cleanup::terms(u"术语：无"_s).isEmpty());
    // Twenty characters is the longest term shown to be kept; 21 was dropped above.
    EXPECT_EQ(Cleanup::terms(u"术语："_s + QString(20, u'词')).size(), 1);
    EXPECT_EQ(Cleanup::terms(u"Terms: \"Alpha\", beta gamma; 'delta'."_s),
              (QStringList{u"Alpha"_s, u"beta gamma"_s, u"delta"_s}));
    // None of these holds a correction: no name at all, a name corrected to itself, "none" as the
    // right name, and a name without an arrow.
    for (const QString& none : {u"人名：无"_s, u"人名：张三←张三"_s, u"人名：无←章三"_s, u"人名：张三"_s})
        EXPECT_TRUE(Cleanup::names(none).isEmpty()) << none.toStdString();
    EXPECT_EQ(Cleanup::names(u"人名：甲←乙\n其他\n人名: 丙←丁"_s), QStringList{u"丙←丁"_s});  // the last names line
    // Spaces are trimmed, the comma becomes the list mark, and the 13-character variant is dropped
    // as too long.
    EXPECT_EQ(Cleanup::nameEntry(u" 王五 ← 王武 , 王午、"_s + QString(13, u'长')), u"王五←王武、王午"_s);
    // Entries with the same right name pool their variants without repeats, and the entry without
    // an arrow is skipped.
    EXPECT_EQ(Cleanup::mergeNames({u"张三←章三"_s}, {u"张三←张山、章三"_s, u"李四←李司"_s, u"坏的"_s}),
              (QStringList{u"张三←章三、张山"_s, u"李四←李司"_s}));

    QStringList eighty;
    for (int i = 0; i < 80; ++i)
        eighty.append(QString::number(i));
    // The list is full at 80: earlier terms stay and the new one is refused.
    EXPECT_EQ(Cleanup::mergeTerms(eighty, {u"新"_s}), eighty);
    EXPECT_EQ(Cleanup::mergeTerms({u"a"_s}, {u"b"_s, u"a"_s}), (QStringList{u"a"_s, u"b"_s}));

    CleanupState state;
    state.paragraphs = {{10, 20, u"旧"_s}, {0, 5, u"前"_s}};
    state.unchanged = {Cleanup::key(10, 20)};
    const std::vector<TranscriptParagraph> block = {{10, 20, u"原文"_s}};
    // The new text differs from the raw one, so the old unchanged mark has to go as well.
    Cleanup::merge({{10, 20, u"新的"_s}}, {}, state, block);
    ASSERT_EQ(state.paragraphs.size(), 2u);
    EXPECT_EQ(state.paragraphs[1].text, u"新的"_s);  // replaced, kept in start order
    EXPECT_TRUE(state.unchanged.isEmpty());
}

TEST(Cleanup, TheTermPassReadsOnlyALabelledLine)
{
    // Only the labelled line is returned, without the chatter before it or the names line after
    // it.
    EXPECT_EQ(Cleanup::termLine(u"好的，下面是结果：\n术语：论语、知远\n人名：无"_s), u"术语：论语、知远"_s);
    EXPECT_EQ(Cleanup::termLine(u"Terms: Claude, GPT-4o"_s), u"Terms: Claude, GPT-4o"_s);
    EXPECT_FALSE(Cleanup::termLine(u"好的，我来列一下：论语、知远"_s));  // chatter: no terms
    EXPECT_FALSE(Cleanup::termLine(QString()));
}
