/*
 * Builds the reports that tests share: one object filled in through code and one fixed JSON text
 * in the first-generation form. The full report is put together from two helpers that supply the
 * blocks of its two chapters. It also defines how a report is printed when a test assertion fails,
 * which goes through the encoder and so shows the same text as a stored report.
 */
#include "ReportSamples.h"

#include "report/ReportCoding.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace ReportSamples {

namespace {

// Gives a new block with everything but the kind at its default. The builders assign it to the
// same variable again and again, which clears the title, time and lists of the previous block;
// setting only the kind would let them leak into the next one.
ReportBlock block(ReportBlock::Kind kind)
{
    ReportBlock b;
    b.kind = kind;
    return b;
}

// Holds seven of the block kinds; the second chapter holds the other six. A new kind belongs in
// one of the two lists, or the sample no longer shows each kind once.
std::vector<ReportBlock> firstChapterBlocks()
{
    std::vector<ReportBlock> blocks;
    auto b = block(ReportBlock::Kind::points);
    b.items = {u"先想清楚给谁看。"_s, u"再决定写多长。"_s};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::steps);
    b.title = u"三步走"_s;
    b.items = {u"列提纲"_s, u"写初稿"_s, u"改一遍"_s};
    b.time = 95;
    blocks.push_back(b);

    b = block(ReportBlock::Kind::compare);
    b.title = u"两种做法"_s;
    // One card has a list and the other has an empty one, and the slash sits in ordinary text, so
    // both forms pass through the encoder.
    b.cards = {{u"自己写"_s, u"慢，但准。"_s, {u"耗时"_s}}, {u"外包"_s, u"快/贵"_s, {}}};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::table);
    b.title = u"渠道对比"_s;
    b.header = {u"渠道"_s, u"成本"_s};
    b.rows = {{u"搜索"_s, u"高"_s}, {u"社群"_s, u"低"_s}};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::quote);
    b.text = u"先做再说。"_s;
    // A fraction here and a whole number in the steps block cover both ways a time can be written.
    b.time = 125.5;
    blocks.push_back(b);

    b = block(ReportBlock::Kind::insight);
    b.title = u"重点"_s;
    b.text = u"留存比拉新重要。"_s;
    b.time = 130;
    blocks.push_back(b);

    b = block(ReportBlock::Kind::warning);
    b.title = u"提醒"_s;
    b.text = u"别一次改太多。"_s;
    blocks.push_back(b);
    return blocks;
}

std::vector<ReportBlock> secondChapterBlocks()
{
    std::vector<ReportBlock> blocks;
    auto b = block(ReportBlock::Kind::ratio);
    b.title = u"时间分配"_s;
    b.parts = {{u"写"_s, 70}, {u"改"_s, 30}};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::calculator);
    b.title = u"转化估算"_s;
    b.resultLabel = u"成交"_s;
    b.unit = u"单"_s;
    // The two inputs differ on purpose in form: whole numbers with the flag off, and the fractions
    // 2.5 and 0.1 with the flag on.
    b.inputs = {{u"访客"_s, u"访问"_s, 10000, 0, 100000, 100, false},
                {u"转化率"_s, u"转化"_s, 2.5, 0, 100, 0.1, true}};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::methods);
    b.title = u"获客方法"_s;
    b.unit = u"种"_s;
    // The first entry has a time and the second has none, so a missing time can be told from a
    // time of zero.
    b.entries = std::vector<ReportEntry>{{u"内容"_s, u"写长文"_s, u"新手"_s, 400}, {u"投放"_s, u"买流量"_s, u""_s, {}}};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::flow);
    b.title = u"漏斗"_s;
    b.items = {u"曝光"_s, u"点击"_s, u"成交"_s};
    b.text = u"每一层都在流失。"_s;
    blocks.push_back(b);

    b = block(ReportBlock::Kind::timeline);
    b.title = u"经历"_s;
    b.entries = std::vector<ReportEntry>{{u"2021年3月"_s, u"开始做"_s, u""_s, 610}};
    blocks.push_back(b);

    b = block(ReportBlock::Kind::callout);
    b.tag = u"案例"_s;
    b.text = u"一家店靠复购活了下来，见 https://example.com/a/b。"_s;
    b.time = 700.25;
    blocks.push_back(b);
    return blocks;
}

// The tags are optional as a whole: no tags given is a different state from an empty list, and
// callers use {} for the former.
ReportQAItem question(const QString& q, std::optional<double> time, std::optional<QStringList> tags)
{
    return {q, u"答：看情况。"_s, {u"要点一"_s}, time, std::move(tags)};
}

}  // namespace

// The chapters and the Q&A overlap, since the second chapter runs to 3725.25 and the questions
// start at 3000. The report is meant to fill fields, not to be a model of a tidy time line.
Report full()
{
    Report r;
    r.navTitle = u"写作课"_s;
    r.title = u"怎样写出==好文章=="_s;
    r.lede = u"一场关于写作的分享。"_s;
    r.occasion = u"线上直播"_s;
    r.tags = {u"写作"_s, u"增长/运营"_s};
    r.stats = {{u"3倍"_s, u"效率"_s, u"“快了三倍。”"_s}};
    r.chapters = {
        {u"s1"_s, u"开场"_s, u"为什么写"_s, 0, 300, u"先讲==结论==。"_s, firstChapterBlocks()},
        {u"s2"_s, u"方法"_s, u"怎么写"_s, 300, 3725.25, u"方法不难。"_s, secondChapterBlocks()},
    };
    // Old-style groups and newer segments are both present. Questions with and without a time and
    // tags are mixed in so that each optional value occurs in both states.
    r.qa = ReportQA{3000,
                    {{u"定价"_s, {question(u"怎么定价？"_s, 3010, QStringList{u"定价"_s}), question(u"要打折吗？"_s, {}, {})}}},
                    std::vector<ReportQASegment>{{u"现场提问"_s, 3000, {question(u"还招人吗？"_s, 3300, {})}}},
                    QStringList{u"定价"_s}};
    r.takeaways = {u"先写再改。"_s};
    r.closing = u"写作是想清楚的过程。"_s;
    // The time zone is given explicitly; in local time the instant, and with it the written text,
    // would depend on the machine.
    r.recordedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 15), QTimeZone::utc());
    r.duration = 3725.25;
    // The digest is computed from a text, so it follows the digest function instead of repeating
    // its result.
    r.summaryDigest = contentDigest(u"# 总结"_s);
    r.model = u"deepseek/chat"_s;
    r.createdAt = QDateTime(QDate(2025, 3, 4), QTime(11, 0, 7), QTimeZone::utc());
    // A report with version 2 is left alone by ReportStore::upgraded, so the old fields above stay
    // where they are.
    r.version = 2;
    r.thesis = u"==写作即思考=="_s;
    r.notes = QStringList{u"“欧拉奇”听不清。"_s};
    r.highlights = std::vector<ReportHighlight>{{u"先写"_s, u"别等灵感。"_s, 60}, {u"后改"_s, u"改三遍。"_s, {}}};
    r.tools = std::vector<ReportTool>{{u"Notion"_s, u"记笔记"_s, 200}, {u"Grammarly"_s, u"查错"_s, {}}};
    r.openPoints = std::vector<ReportOpenPoint>{{u"还没验证过。"_s, 900}, {u"可能因人而异。"_s, {}}};
    r.corrections = std::vector<ReportCorrection>{{u"欧拉奇"_s, u"Orlatch"_s}};
    r.ending = ReportEnding{u"最后的话"_s, {u"坚持"_s, u"复盘"_s}, 3500};
    r.language = u"zh"_s;
    r.correctionsHandled = false;
    return r;
}

// The declaration in the header says extern, which gives this const pointer external linkage;
// without that include it would be private to this source. Spaces and line breaks inside a raw
// string are content, so reindenting it changes the sample, and there is no newline after the last
// brace. Keys are in alphabetical order. Keys for later additions such as version, thesis and
// segments are absent.
const char* const firstGenerationJson = R"({
  "chapters" : [
    {
      "blocks" : [
        {
          "cards" : [],
          "header" : [],
          "inputs" : [],
          "items" : [
            "先想清楚给谁看。",
            "再决定写多长。"
          ],
          "kind" : "points",
          "parts" : [],
          "resultLabel" : "",
          "rows" : [],
          "text" : "",
          "title" : "",
          "unit" : ""
        }
      ],
      "end" : 600,
      "id" : "s1",
      "label" : "开场",
      "lede" : "先讲==结论==。",
      "start" : 0,
      "title" : "为什么写"
    }
  ],
  "closing" : "最后一句。",
  "createdAt" : "2025-03-04T10:00:00Z",
  "duration" : 3600,
  "lede" : "导语",
  "model" : "qwen/2.5",
  "navTitle" : "导航",
  "occasion" : "",
  "recordedAt" : "2025-03-04T09:15:00Z",
  "stats" : [],
  "summaryDigest" : "cbf29ce484222325",
  "tags" : [
    "写作"
  ],
  "takeaways" : [],
  "title" : "标题"
})";

}  // namespace ReportSamples

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Report and not move into ReportSamples.
void PrintTo(const Report& report, std::ostream* os)
{
    // This runs while a failure is being reported. An exception from the encoder would replace
    // that message with its own, so it is turned into text.
    try {
        *os << ReportCoding::encode(report).toStdString();
    } catch (const std::exception& e) {
        *os << "(a report that cannot be written: " << e.what() << ')';
    }
}
