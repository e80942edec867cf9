/*
 * Checks how replies of a language model are turned into chapters, questions and an outline.
 * Finding the JSON inside a reply comes first and tolerates prose, code fences and trailing
 * commas; the parsers then read the value and drop entries they cannot use. A reply yields nothing
 * only when its overall shape is wrong or it was cut off, so one bad entry does not cost the rest.
 * The outline parser also needs the recording's length in seconds, to order and limit the times.
 */
#include "report/ReportJSON.h"
#include "report/ReportParse.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// The curly quotes inside the text are ordinary characters of a JSON string and must survive as
// they are. The time is written in brackets, as a reply may copy it from the transcript.
const QString chapterZh = uR"({"blocks":[{"kind":"points","title":"要点","items":["先定目标","再找渠道"]},
{"kind":"quote","text":"“别急着复制”，先想清楚。","time":"[00:05:10]"}],
"tools":[{"name":"飞书","use":"做表格"}],"unsettled":[{"text":"还没验证"}],
"corrections":[{"wrong":"飞数","right":"飞书"}]})"_s;

const QString chapterEn = uR"({"blocks":[{"kind":"steps","title":"How to start","items":["Pick one channel","Post daily"]},
{"kind":"callout","tag":"Case","text":"She said “it worked”."}],"tools":[],"unsettled":[],"corrections":[]})"_s;

}  // namespace

TEST(ReportJSON, FindsTheValueInRealShapedReplies)
{
    // Text around the value is skipped. A reply that breaks off inside a string gives nothing, as
    // there is no closed value to read. A bare string is refused too, because only an object or a
    // list counts.
    struct Case {
        QString reply;
        bool found;
        bool isList;
    } cases[] = {
        {u"```json\n"_s + chapterZh + u"\n```"_s, true, false},
        {u"好的，下面是本章内容：\n"_s + chapterZh + u"\n希望有帮助。"_s, true, false},
        {u"Sure! Here is the chapter:\n\n"_s + chapterEn + u"\n\nLet me know if you need more."_s, true, false},
        {uR"({"blocks":[{"kind":"points","items":["a","b",],},],})"_s, true, false},  // trailing commas
        {uR"([{"question":"怎么开始？","answer":"先做一个。"},{"question":"q","answer":"a"}])"_s, true, true},
        {uR"({"blocks":[{"kind":"points","items":["a"]},{"kind":"quote","text":"说到一半)"_s, false, false},
        {u"抱歉，我无法完成。"_s, false, false},
        {u"I can't help with that."_s, false, false},
        {QString(), false, false},
        {u"} nothing {"_s, false, false},
        {u"\"just a string\""_s, false, false},
    };
    for (const Case& c : cases) {
        const auto v = ReportJSON::value(c.reply);
        EXPECT_EQ(v.has_value(), c.found) << c.reply.toStdString();
        if (v && c.found) {
            EXPECT_EQ(v->isArray(), c.isList) << c.reply.toStdString();
        }
    }
}

TEST(ReportParse, ChapterReplies)
{
    const auto zh = ReportParse::chapter(u"```json\n"_s + chapterZh + u"\n```"_s);
    ASSERT_TRUE(zh);
    ASSERT_EQ(zh->blocks.size(), 2u);
    EXPECT_EQ(zh->blocks[1].text, u"“别急着复制”，先想清楚。"_s);  // smart quotes inside a string
    // The time [00:05:10] is 5 × 60 + 10 = 310 seconds.
    EXPECT_EQ(zh->blocks[1].time, 310);
    EXPECT_EQ(zh->tools, (std::vector<ReportTool>{{u"飞书"_s, u"做表格"_s, std::nullopt}}));
    EXPECT_EQ(zh->openPoints.size(), 1u);
    EXPECT_EQ(zh->corrections, (std::vector<ReportCorrection>{{u"飞数"_s, u"飞书"_s}}));

    const auto en = ReportParse::chapter(u"Here you go:\n"_s + chapterEn);
    ASSERT_TRUE(en);
    ASSERT_EQ(en->blocks.size(), 2u);
    EXPECT_EQ(en->blocks[1].tag, u"Case"_s);

    // A bare list is read as the blocks themselves. Of its four entries the number, the string and
    // the unknown kind are dropped, which leaves one. Items that are no list cost only their
    // block, so the draft exists with none, whereas blocks that are null, missing or no list give
    // no draft at all.
    struct Case {
        QString reply;
        std::optional<size_t> blocks;  // nothing: no result
    } cases[] = {
        {uR"([{"kind":"points","items":["a"]}, 3, "x", {"kind":"chart"}])"_s, 1},
        {uR"({"blocks":[{"kind":"points","items":"not a list"}]})"_s, 0},
        {uR"({"blocks":null})"_s, std::nullopt},
        {uR"({"content":[]})"_s, std::nullopt},
        {uR"({"blocks":"points"})"_s, std::nullopt},
        {uR"({"blocks":[{"kind":"points","items":["a"]},{"kind":"quote","text":"cut)"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto draft = ReportParse::chapter(c.reply);
        EXPECT_EQ(draft.has_value(), c.blocks.has_value()) << c.reply.toStdString();
        if (draft && c.blocks) {
            EXPECT_EQ(draft->blocks.size(), *c.blocks) << c.reply.toStdString();
        }
        // Reading the blocks alone must accept and refuse the same replies as reading a whole
        // chapter.
        EXPECT_EQ(ReportParse::blocks(c.reply).has_value(), c.blocks.has_value()) << c.reply.toStdString();
    }
}

TEST(ReportParse, ReplyCutOffByTheLengthLimitIsNoDraft)
{
    const QString outline = uR"({"title":"增长","chapters":[{"title":"开场","start":0},{"title":"方法","start":300}]})"_s;
    // The text alone reads: only the flag tells that the model stopped early.
    ASSERT_TRUE(ReportParse::chapter(chapterZh));
    ASSERT_TRUE(ReportParse::outline(outline, 900));
    // The second field says that the reply was cut off. It overrides a text that reads well,
    // because a shortened list can still be closed properly and would pass as complete.
    EXPECT_FALSE(ReportParse::chapter(ReportReply{chapterZh, true}));
    EXPECT_FALSE(ReportParse::blocks(ReportReply{chapterZh, true}));
    EXPECT_FALSE(ReportParse::qa(ReportReply{u"[]"_s, true}));
    EXPECT_FALSE(ReportParse::outline(ReportReply{outline, true}, 900));
    EXPECT_TRUE(ReportParse::chapter(ReportReply{chapterZh, false}));
    EXPECT_TRUE(ReportParse::outline(ReportReply{outline, false}, 900));
}

TEST(ReportParse, QuestionReplies)
{
    // Two of the four entries stay: one lacks a question and another an answer. Without tags the
    // topic becomes the only tag, and an empty tag is dropped. The time 00:41:00 is 41 × 60 = 2460
    // seconds.
    const auto bare = ReportParse::qa(
        uR"(以下是问答：
[{"question":"新号怎么起步？","answer":"先发十条。","points":["十条"],"time":"00:41:00","topic":"起步"},
 {"question":"Which tool?","answer":"Notion.","tags":["Tools",""]},
 {"question":"","answer":"没有问题"},
 {"question":"只有问题"}])"_s);
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->items.size(), 2u);
    EXPECT_EQ(bare->items[0].tags, QStringList{u"起步"_s});
    EXPECT_EQ(bare->items[0].time, 2460);
    EXPECT_EQ(bare->items[1].tags, QStringList{u"Tools"_s});
    EXPECT_FALSE(bare->items[1].time);
    EXPECT_TRUE(bare->tools.empty() && bare->openPoints.empty() && bare->corrections.empty());

    // The wrapped form can carry open points beside the items, which a bare list has no place for.
    const auto wrapped = ReportParse::qa(uR"({"items":[{"question":"q","answer":"a"}],"unsettled":[{"text":"待定"}],})"_s);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->items.size(), 1u);
    EXPECT_EQ(wrapped->openPoints.size(), 1u);
    EXPECT_FALSE(ReportParse::qa(uR"({"items":{"question":"q"}})"_s));
}

TEST(ReportParse, Outline)
{
    // Three of the six chapters remain. One has an unreadable time, one has no title and one
    // starts after the questions. The rest are sorted by start, and 05:00 is read as 300 s.
    const auto o = ReportParse::outline(
        uR"(```json
{"title":"==增长==的三个阶段","lede":"引言","chapters":[
  {"title":"第三章","start":600,"lede":"c"},
  {"title":"==开场==与背景介绍部分","start":15},
  {"title":"中段","label":"方法","start":"05:00"},
  {"title":"bad","start":"1:2:3:4"},
  {"title":"","start":100},
  {"title":"after QA","start":3100}],
 "stats":[{"value":"3","label":"阶段"},{"value":"","label":"x"}],
 "qa":{"start":3000,"segments":[{"start":3100,"title":"现场"},{"start":2950,"title":"预备"}],
       "tags":[],"topics":["t1","t2","t3","t4","t5","t6","t7","t8","t9","t10","t11","t12"]},
 "highlights":[{"title":"一","time":5000},{"title":"二","time":"[00:01:00]"},{"text":"no title"}],
 "ending":{"title":"总结","points":[]},
 "notes":["1","2","3","4","5"],
}
```)"_s,
        4000);
    ASSERT_TRUE(o);
    // Without a navigation title the title is used, with its marks removed.
    EXPECT_EQ(o->navTitle, u"增长的三个阶段"_s);
    ASSERT_EQ(o->chapters.size(), 3u);
    const auto span = [](const ReportChapter& c) { return std::tuple(c.id, c.start, c.end); };
    // Ids are given after sorting, and the first chapter is pulled from 15 s back to 0 so that the
    // beginning is covered. Each chapter ends where the next one starts, and the last ends at the
    // questions, at 3000 s.
    EXPECT_EQ(span(o->chapters[0]), std::tuple(u"s1"_s, 0.0, 300.0));
    EXPECT_EQ(span(o->chapters[1]), std::tuple(u"s2"_s, 300.0, 600.0));
    EXPECT_EQ(span(o->chapters[2]), std::tuple(u"s3"_s, 600.0, 3000.0));
    EXPECT_EQ(o->chapters[0].label, u"开场与背景介绍部"_s);  // eight characters of the plain title
    EXPECT_EQ(o->chapters[1].label, u"方法"_s);
    EXPECT_EQ(o->qaStart, 3000);
    // Segments are sorted too, and the one at 2950 is raised to the start of the questions.
    EXPECT_EQ(o->qaSegments, (std::vector<std::pair<double, QString>>{{3000, u"预备"_s}, {3100, u"现场"_s}}));
    // The empty tags list gives way to the topics, of which the first ten of twelve are kept.
    EXPECT_EQ(o->qaTopics.size(), 10);
    EXPECT_EQ(o->stats.size(), 1u);
    ASSERT_EQ(o->highlights.size(), 2u);
    // A time of 5000 lies past the end at 4000, so the time is dropped but the highlight stays.
    EXPECT_FALSE(o->highlights[0].time);
    EXPECT_EQ(o->highlights[1].time, 60);
    // An ending that has a title but no points is left out.
    EXPECT_FALSE(o->ending);
    EXPECT_EQ(o->notes.size(), 4);

    // QA start past the end turns the QA part off; chapters then run to the end.
    const auto noQA = ReportParse::outline(uR"({"chapters":[{"title":"Intro","start":0}],"qa":{"start":3000}})"_s, 2900);
    ASSERT_TRUE(noQA);
    EXPECT_FALSE(noQA->qaStart);
    EXPECT_TRUE(noQA->qaSegments.empty() && noQA->qaTopics.isEmpty());
    EXPECT_EQ(noQA->chapters.at(0).end, 2900);

    const auto inserted = ReportParse::outline(
        uR"({"chapters":[{"title":"Intro","start":0}],"qa":{"start":3000,"segments":[{"start":3090,"title":"Live"}]}})"_s, 4000);
    ASSERT_TRUE(inserted);
    // The first segment starts 90 s after the questions do, so an untitled one is put in front to
    // cover the gap. In the next case the gap is only 50 s, and the segment itself is moved back
    // to 3000.
    EXPECT_EQ(inserted->qaSegments, (std::vector<std::pair<double, QString>>{{3000, QString()}, {3090, u"Live"_s}}));
    const auto moved = ReportParse::outline(
        uR"({"chapters":[{"title":"Intro","start":0}],"qa":{"start":3000,"segments":[{"start":3050,"title":"Live"}]}})"_s, 4000);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->qaSegments, (std::vector<std::pair<double, QString>>{{3000, u"Live"_s}}));

    // No outline comes without a usable chapter: questions that start at 0 leave no room for one,
    // and a negative start is refused. A bare list is not accepted here, unlike in the other
    // parsers.
    for (const QString& bad : {uR"({"chapters":[{"title":"Intro","start":10}],"qa":{"start":0}})"_s,
                               uR"({"chapters":[]})"_s, uR"([{"title":"Intro","start":0}])"_s,
                               uR"({"chapters":[{"title":"Intro","start":-5}]})"_s, QString()})
        EXPECT_FALSE(ReportParse::outline(bad, 4000)) << bad.toStdString();
}

TEST(Highlight, Plain)
{
    // Pairs are removed from the left, so of three signs in a row one remains.
    EXPECT_EQ(Highlight::plain(u"==重点==和 ===x"_s), u"重点和 =x"_s);
}
