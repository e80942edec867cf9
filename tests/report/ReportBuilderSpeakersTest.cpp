/*
 * Checks when paragraphs from the question start onward show at least two different speaker names
 * before a colon, and pins the month text and the closing line of the system prompt.
 */
#include "report/ReportBuilder.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(ReportBuilder, DistinctSpeakers)
{
    // One character more than the 24 that a speaker label may have.
    const QString longName(25, u'名');
    struct Case {
        std::vector<TranscriptParagraph> paragraphs;
        bool distinct;
    } cases[] = {
        {{{1200, 1210, u"小李：问题"_s}, {1210, 1220, u"老王：回答"_s}}, true},
        {{{1199.5, 1210, u"小李：问题"_s}, {1210, 1220, u"Ann: answer"_s}}, true},   // a second before counts
        {{{1100, 1110, u"小李：问题"_s}, {1210, 1220, u"老王：回答"_s}}, false},     // before the questions
        {{{1200, 1210, u"小李：问题"_s}, {1210, 1220, u"小李：又问"_s}}, false},     // one name only
        {{{1200, 1210, longName + u"：问"_s}, {1210, 1220, u"老王：答"_s}}, false},
        {{{1200, 1210, u"【幻灯片】目录：一"_s}, {1210, 1220, u"老王：答"_s}}, false},
        {{{1200, 1210, u"[注] 说明：一"_s}, {1210, 1220, u"老王：答"_s}}, false},
        {{{1200, 1210, u"没有名字的一段"_s}}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportBuilder::hasDistinctSpeakers(c.paragraphs, 1200), c.distinct)
            << (c.paragraphs.empty() ? std::string() : c.paragraphs[0].text.toStdString());
    // Noon in mid-month keeps the expected month the same whichever time zone the text is
    // formatted in.
    EXPECT_EQ(ReportBuilder::monthText(QDateTime(QDate(2025, 3, 15), QTime(12, 0), Qt::LocalTime)), u"2025-03"_s);
    EXPECT_TRUE(ReportBuilder::systemPrompt(WriteLanguage::en).endsWith(u"\n这次你写的是网页内容，网页由程序排版：只输出要求的 JSON，不要输出任何解释，不要用 ``` 包裹。"_s));
}
