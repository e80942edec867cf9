/*
 * Checks the review round of a finished report: it is condensed into a numbered skeleton, the
 * reply is parsed into edits, and the edits are applied to a copy. The numbers printed in the
 * skeleton are the ones the edits refer to, so chapters, blocks and highlights count from one
 * throughout. Parsing is lenient about the form of the reply, while applying is strict and leaves
 * the report as it was when an edit does not fit.
 */
#include "report/ReportReview.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

ReportBlock block(ReportBlock::Kind kind, const QString& title)
{
    ReportBlock b;
    b.kind = kind;
    b.title = title;
    return b;
}

// The sizes matter to the drop tests: three highlights and a single block in the first chapter are
// too few to lose one, while the second chapter has three blocks to spare.
Report sample()
{
    using Kind = ReportBlock::Kind;
    Report r;
    r.thesis = u"==找词==是核心"_s;
    r.highlights = std::vector<ReportHighlight>{{u"h1"_s, u"t1"_s, {}}, {u"h2"_s, u"t2"_s, {}}, {u"h3"_s, u"t3"_s, {}}};
    ReportBlock methods = block(Kind::methods, u"找词 3 法"_s);
    // A methods block is summed up by the titles of its entries, so this item must not show up in
    // the skeleton.
    methods.items = {u"不显示"_s};
    methods.entries = std::vector<ReportEntry>{{u"看站"_s, {}, {}, {}}, {u"==挖词=="_s, {}, {}, {}}};
    ReportBlock steps = block(Kind::steps, u"步骤"_s);
    // Longer than the 24 characters the skeleton keeps of an item.
    steps.items = {QString(30, u'步'), u"二"_s};
    ReportBlock quote = block(Kind::quote, QString());
    // Longer than the 40 characters the skeleton keeps of a text.
    quote.text = QString(50, u'话');
    r.chapters = {
        {u"c1"_s, u"开场"_s, u"开场：我是谁"_s, 0, 725, QString(), {block(Kind::points, u"经历"_s)}},
        {u"c2"_s, u"找词"_s, u"找词：从对手出发的方法"_s, 725, 1900, u"先==看对手=="_s, {methods, steps, quote}},
    };
    return r;
}

}  // namespace

TEST(ReportReview, Skeleton)
{
    // The == marks are gone, and 725 seconds reads 00:12:05. The first chapter has an empty lede
    // and therefore no lede line. The quote has no title, so its text follows the kind directly.
    const QString expected = u"一句话：找词是核心\n精华1：h1——t1\n精华2：h2——t2\n精华3：h3——t3\n"
                             u"第1章 [开场] 开场：我是谁（00:00:00–00:12:05）\n  块1（points）经历\n"
                             u"第2章 [找词] 找词：从对手出发的方法（00:12:05–00:31:40）\n  导读：先看对手\n"
                             u"  块1（methods）找词 3 法：看站、挖词\n"_s
                             + u"  块2（steps）步骤："_s + QString(24, u'步') + u"；二\n  块3（quote）："_s
                             + QString(40, u'话');
    EXPECT_EQ(ReportReview::skeleton(sample()), expected);
    Report bare = sample();
    // Missing parts leave no empty heading lines, so the text begins with the first chapter.
    bare.thesis = QString();
    bare.highlights.reset();
    EXPECT_TRUE(ReportReview::skeleton(bare).startsWith(u"第1章"_s));
}

TEST(ReportReview, Edits)
{
    QString reply = u"```json\n{\"edits\": ["_s;
    for (int i = 1; i <= 12; ++i)
        reply += u"{\"op\": \"thesis\", \"text\": \"t%1\"},"_s.arg(i);
    // The loop leaves a comma after each edit, so a last element is needed to keep the list valid
    // JSON. The code fence around it must be ignored too.
    reply += u"{\"op\": \"\"}]}\n```"_s;
    const auto edits = ReportReview::edits(reply);
    // Twelve usable edits are cut to the first ten, in the order of the reply.
    ASSERT_EQ(edits.size(), 10u);
    EXPECT_EQ(edits[9].text, u"t10"_s);
    // A bare array works without the "edits" wrapper. Numbers are read generously: the string "2"
    // becomes 2 and 3.7 becomes 3, but true is not a number and leaves the index unset.
    const auto numbers = ReportReview::edits(u"[{\"op\": \"blockTitle\", \"chapter\": \"2\", \"block\": 3.7, \"index\": true}]"_s);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0], (ReportEdit{u"blockTitle"_s, 2, 3, std::nullopt, QString(), QString()}));
}

TEST(ReportReview, Apply)
{
    const Report r = sample();
    auto edit = [](QString op, std::optional<qint64> chapter, std::optional<qint64> block, std::optional<qint64> index,
                   QString title, QString text) { return ReportEdit{op, chapter, block, index, title, text}; };
    // Drops run from the back after every other edit, whatever their order in the reply.
    const Report dropped = ReportReview::apply({edit(u"dropBlock"_s, 2, 1, {}, {}, {}), edit(u"dropBlock"_s, 2, 2, {}, {}, {}),
                                                edit(u"blockTitle"_s, 2, 3, {}, {}, u"新"_s)},
                                               r);
    // In reply order, dropping block 1 would turn the quote into block 2 and the second drop would
    // remove it in place of the steps. The new title is on the survivor because block 3 was
    // renamed before the numbering moved.
    ASSERT_EQ(dropped.chapters[1].blocks.size(), 1u);
    EXPECT_EQ(dropped.chapters[1].blocks[0].title, u"新"_s);

    // The same drop twice removes one block.
    const Report twice = ReportReview::apply({edit(u"dropBlock"_s, 2, 1, {}, {}, {}), edit(u"dropBlock"_s, 2, 1, {}, {}, {})}, r);
    // Applied twice, the drop would also take the steps block, which moves up to number 1, and
    // leave only one.
    ASSERT_EQ(twice.chapters[1].blocks.size(), 2u);
    EXPECT_EQ(twice.chapters[1].blocks[0].title, u"步骤"_s);

    // Each case is one edit that must be refused. The function returns true if the edit had an
    // effect, so every result has to be false.
    struct Case {
        ReportEdit edit;
        std::function<bool(const Report&)> changed;
    } cases[] = {
        {edit(u"chapterTitle"_s, 1, {}, {}, {}, QString(41, u'x')), [](const Report& o) { return o.chapters[0].title != u"开场：我是谁"_s; }},
        {edit(u"thesis"_s, {}, {}, {}, {}, QString(401, u'x')), [](const Report& o) { return o.thesis != u"==找词==是核心"_s; }},
        {edit(u"chapterTitle"_s, 0, {}, {}, {}, u"x"_s), [&](const Report& o) { return o != r; }},
        {edit(u"chapterTitle"_s, 3, {}, {}, {}, u"x"_s), [&](const Report& o) { return o != r; }},
        {edit(u"ChapterTitle"_s, 1, {}, {}, {}, u"x"_s), [&](const Report& o) { return o != r; }},
        {edit(u"dropHighlight"_s, {}, {}, 1, {}, {}), [](const Report& o) { return o.highlights->size() != 3; }},
        {edit(u"dropBlock"_s, 1, 1, {}, {}, {}), [](const Report& o) { return o.chapters[0].blocks.size() != 1; }},
        {edit(u"chapterLabel"_s, 1, {}, {}, {}, QString(9, u'x')), [&](const Report& o) { return o != r; }},
    };
    // Each edit runs alone on the unchanged sample. Texts that are too long are refused, not
    // shortened; chapters 0 and 3 do not exist; the operation name is case-sensitive; a third
    // highlight and a chapter's only block cannot be dropped.
    for (const Case& c : cases)
        EXPECT_FALSE(c.changed(ReportReview::apply({c.edit}, r))) << c.edit.op.toStdString();

    // An empty title in a highlight edit means keep the old one, so only the text changes. Index 2
    // is the second highlight.
    const Report h = ReportReview::apply({edit(u"highlight"_s, {}, {}, 2, {}, u"新说明"_s), edit(u"chapterLabel"_s, 1, {}, {}, {}, u"开头"_s)}, r);
    EXPECT_EQ((*h.highlights)[1].title, u"h2"_s);
    EXPECT_EQ((*h.highlights)[1].text, u"新说明"_s);
    EXPECT_EQ(h.chapters[0].label, u"开头"_s);
    // With four highlights the same drop that was refused above goes through, since three remain.
    Report four = r;
    four.highlights->push_back({u"h4"_s, u"t4"_s, {}});
    EXPECT_EQ(ReportReview::apply({edit(u"dropHighlight"_s, {}, {}, 1, {}, {})}, four).highlights->front().title, u"h2"_s);
}
