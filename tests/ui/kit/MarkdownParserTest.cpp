/*
 * Pins down how note text becomes blocks, how a line's text becomes styled runs, and what those
 * runs look like once written into a QTextDocument. The first two tests are tables: each row's
 * text goes through the parser and the result is compared with the expected vector as a whole, so
 * order, count and each field compared by the element's equality matter. The describe overloads
 * only serve the failure messages. The last test goes through InlineText::write instead and
 * inspects the fragments of the finished document.
 */
#include "ui/kit/InlineText.h"
#include "ui/kit/MarkdownParser.h"

#include <QTextBlock>
#include <QTextDocument>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using MarkdownParser::Block;
using MarkdownParser::Kind;
using InlineRun = MarkdownParser::Run;

namespace {

// One row of the block table. name appears only in the failure message, while text and hideTitle
// are the two arguments given to parse.
struct ParseCase {
    const char* name;
    QString text;
    bool hideTitle;
    std::vector<Block> blocks;
};

// Writes each block as kind(text,level), with ",done" after the level of a finished to-do, so a
// failed comparison shows the parser's actual output on one line.
std::string describe(const std::vector<Block>& blocks)
{
    std::string out;
    for (const Block& b : blocks)
        out += MarkdownParser::kindName(b.kind).toStdString() + "(" + b.text.toStdString() + ","
               + std::to_string(b.level) + (b.done ? ",done" : "") + ") ";
    return out;
}

// Lists only the styles that are set, so a strong run with text "b" prints as [b strong] and a
// plain one as [b]; a link adds its target after an arrow.
std::string describe(const std::vector<InlineRun>& runs)
{
    std::string out;
    for (const InlineRun& r : runs)
        out += "[" + r.text.toStdString() + (r.strong ? " strong" : "") + (r.emphasis ? " em" : "")
               + (r.code ? " code" : "") + (r.strike ? " strike" : "")
               + (r.link.isEmpty() ? "" : " ->" + r.link.toStdString()) + "] ";
    return out;
}

// The flags are strong, emphasis, code and strike, in that order. They fill InlineRun by position,
// so a reordering of its fields would silently swap styles here, as four of them are bools.
InlineRun run(const QString& t, bool s, bool e, bool c, bool k, const QString& to = {}) { return InlineRun{t, s, e, c, k, to}; }
InlineRun plain(const QString& t) { return run(t, false, false, false, false); }
InlineRun strong(const QString& t) { return run(t, true, false, false, false); }
InlineRun em(const QString& t) { return run(t, false, true, false, false); }
InlineRun code(const QString& t) { return run(t, false, false, true, false); }
InlineRun strike(const QString& t) { return run(t, false, false, false, true); }
InlineRun link(const QString& t, const QString& to) { return run(t, false, false, false, false, to); }

}  // namespace

TEST(MarkdownParse, MakesOneBlockForEachLineByItsPrefix)
{
    // Bullet depth is the count of leading spaces halved and rounded down: 2 and 3 spaces give
    // level 1, 4 give level 2, and a leading tab gives 0. One space after the marker belongs to
    // it, so "-   wide" keeps two. A to-do needs text after its box, otherwise it stays a bullet.
    // The star form accepts "[ ]" but not "[x]". With hideTitle the first H1 is dropped even when
    // a paragraph precedes it, and later ones stay.
    const ParseCase cases[] = {
        {"empty", u""_s, false, {}},
        {"blank lines only", u"\n  \n\t\n"_s, false, {}},
        {"three headings", u"# 一\n## Two\n### 三 three"_s, false,
         {{Kind::H1, u"一"_s}, {Kind::H2, u"Two"_s}, {Kind::H3, u"三 three"_s}}},
        {"heading trimmed", u"   # Title  "_s, false, {{Kind::H1, u"Title"_s}}},
        {"no space after hash", u"#Title\n#### Four"_s, false,
         {{Kind::Paragraph, u"#Title"_s}, {Kind::Paragraph, u"#### Four"_s}}},
        {"bullet levels", u"- a\n  - b\n   - c\n    - d\n\t- e"_s, false,
         {{Kind::Bullet, u"a"_s, 0}, {Kind::Bullet, u"b"_s, 1}, {Kind::Bullet, u"c"_s, 1}, {Kind::Bullet, u"d"_s, 2},
          {Kind::Bullet, u"e"_s, 0}}},
        {"star bullet", u"* 要点 point"_s, false, {{Kind::Bullet, u"要点 point"_s}}},
        {"to-do rows", u"- [ ] 打电话\n- [x] done\n- [X] Call back\n* [ ] Call back\n* [x] Call back\n- [ ]"_s, false,
         {{Kind::Todo, u"打电话"_s, 0, false},
          {Kind::Todo, u"done"_s, 0, true},
          {Kind::Todo, u"Call back"_s, 0, true},
          {Kind::Todo, u"Call back"_s, 0, false},
          {Kind::Bullet, u"[x] Call back"_s},
          {Kind::Bullet, u"[ ]"_s}}},
        {"rules", u"---\n***\n- - -\n___"_s, false,
         {{Kind::Rule, {}}, {Kind::Rule, {}}, {Kind::Bullet, u"- -"_s}, {Kind::Paragraph, u"___"_s}}},
        {"quotes", u">quote\n> quote\n>\n>   引用  "_s, false,
         {{Kind::Quote, u"quote"_s}, {Kind::Quote, u"quote"_s}, {Kind::Quote, u""_s}, {Kind::Quote, u"引用"_s}}},
        {"lines never joined", u"第一行 first\n\nsecond line 第二行"_s, false,
         {{Kind::Paragraph, u"第一行 first"_s}, {Kind::Paragraph, u"second line 第二行"_s}}},
        {"code stays in its line", u"`a < b` 和 ```x```"_s, false, {{Kind::Paragraph, u"`a < b` 和 ```x```"_s}}},
        {"raw html is a paragraph", u"<script>alert(1)</script>\n<img src=x onerror=alert(1)>"_s, false,
         {{Kind::Paragraph, u"<script>alert(1)</script>"_s}, {Kind::Paragraph, u"<img src=x onerror=alert(1)>"_s}}},
        {"text after a prefix keeps its spaces", u"-   wide"_s, false, {{Kind::Bullet, u"  wide"_s}}},
        {"ideographic space trimmed", u"\u3000标题\u3000"_s, false, {{Kind::Paragraph, u"标题"_s}}},
        {"hidden title: the first only", u"x\n\n# A\n\n# B\n## Part"_s, true,
         {{Kind::Paragraph, u"x"_s}, {Kind::H1, u"B"_s}, {Kind::H2, u"Part"_s}}},
        {"hidden title without one", u"## Part\ntext"_s, true, {{Kind::H2, u"Part"_s}, {Kind::Paragraph, u"text"_s}}},
    };
    for (const ParseCase& c : cases) {
        const std::vector<Block> blocks = MarkdownParser::parse(c.text, c.hideTitle);
        // EXPECT_EQ rather than ASSERT_EQ, so one failing row does not keep the remaining rows
        // from running.
        EXPECT_EQ(blocks, c.blocks) << c.name << ": " << describe(blocks);
    }
}

TEST(MarkdownInline, ResolvesEmphasisCodeAndLinksAndLeavesMarkupLiteral)
{
    // A three-part time in brackets becomes a link whose target is in seconds: [00:05:30] gives
    // 5*60+30 = 330 and [1:02:03] gives 3600+120+3 = 3723. The label drops a zero hour, but an
    // explicit link keeps its own label. A link with mixed styles splits into several runs that
    // all carry the same target. Unmatched markers and entities stay in the surrounding plain run,
    // not in runs of their own.
    const struct {
        const char* name;
        QString text;
        std::vector<InlineRun> runs;
    } cases[] = {
        {"plain mixed", u"会议 meeting 纪要"_s, {plain(u"会议 meeting 纪要"_s)}},
        {"strong and emphasis", u"**重点** and *note* _x_"_s,
         {strong(u"重点"_s), plain(u" and "_s), em(u"note"_s), plain(u" "_s), em(u"x"_s)}},
        {"strong emphasis", u"***both***"_s, {run(u"both"_s, true, true, false, false)}},
        {"snake_case stays", u"snake_case_name"_s, {plain(u"snake_case_name"_s)}},
        {"unmatched stars", u"2 * 3 * 4 and **open"_s, {plain(u"2 * 3 * 4 and **open"_s)}},
        {"code keeps markup", u"use `**not**` here"_s, {plain(u"use "_s), code(u"**not**"_s), plain(u" here"_s)}},
        {"strike", u"~~旧~~新"_s, {strike(u"旧"_s), plain(u"新"_s)}},
        {"link", u"see [文档](https://example.com/a_b) now"_s,
         {plain(u"see "_s), link(u"文档"_s, u"https://example.com/a_b"_s), plain(u" now"_s)}},
        {"strong link text", u"[**Bold** link](mailto:a@b.c)"_s,
         {run(u"Bold"_s, true, false, false, false, u"mailto:a@b.c"_s), link(u" link"_s, u"mailto:a@b.c"_s)}},
        {"brackets without target", u"[not a link] (x)"_s, {plain(u"[not a link] (x)"_s)}},
        {"escapes", u"\\*literal\\* \\[x\\]"_s, {plain(u"*literal* [x]"_s)}},
        {"time linked", u"见 [00:05:30] 和 [1:02:03]"_s,
         {plain(u"见 "_s), link(u"05:30"_s, u"kest-seek:330"_s), plain(u" 和 "_s), link(u"1:02:03"_s, u"kest-seek:3723"_s)}},
        {"time already a link", u"[00:05:30](kest-seek:330)"_s, {link(u"00:05:30"_s, u"kest-seek:330"_s)}},
        {"two-part time", u"[05:30]"_s, {plain(u"[05:30]"_s)}},
        {"time after a letter", u"x[00:00:07]"_s, {plain(u"x"_s), link(u"00:07"_s, u"kest-seek:7"_s)}},
        {"script literal", u"<script>alert('x')</script>"_s, {plain(u"<script>alert('x')</script>"_s)}},
        {"img onerror literal", u"<img src=x onerror=alert(1)> **b**"_s,
         {plain(u"<img src=x onerror=alert(1)> "_s), strong(u"b"_s)}},
        {"entities literal", u"&lt;b&gt; &amp;"_s, {plain(u"&lt;b&gt; &amp;"_s)}},
    };
    for (const auto& c : cases) {
        const std::vector<InlineRun> runs = MarkdownParser::inlineRuns(c.text);
        EXPECT_EQ(runs, c.runs) << c.name << ": " << describe(runs);
    }
}

// What the view shows is the document the runs are written into: markup stays characters.
TEST(MarkdownInline, TheDocumentHoldsTheCharactersAndTheLinks)
{
    QTextDocument document;
    // The input mixes HTML-like tags with a real link and real strong text, so one document shows
    // both what is kept literally and what is resolved.
    InlineText::write(document, u"<b>粗</b> <script>x()</script> <img src=x onerror=alert(1)> [去](https://example.com) **强**"_s,
                      QColor(0x9F, 0x39, 0x14), 3);
    // The tags survive character for character, while the link's brackets and target and the stars
    // around the strong text are gone.
    EXPECT_EQ(document.toPlainText(), u"<b>粗</b> <script>x()</script> <img src=x onerror=alert(1)> 去 强"_s);
    // The loop checks formats only on fragments it recognises by text. These flags make the test
    // fail when such a fragment never turns up.
    bool sawLink = false;
    bool sawBold = false;
    // Walks the first block only, which is enough because the input has no line break. Qt starts a
    // new fragment where the character format changes, so the linked and the strong character can
    // each be matched by their exact text.
    for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text() == u"去"_s) {
            sawLink = f.charFormat().isAnchor() && f.charFormat().anchorHref() == u"https://example.com"_s;
            // The colour handed to write is the one that links are drawn in.
            EXPECT_EQ(f.charFormat().foreground().color(), QColor(0x9F, 0x39, 0x14));
        }
        if (f.text() == u"强"_s)
            sawBold = f.charFormat().fontWeight() == QFont::Bold;
        // The literal tag shares its fragment with other plain text, hence contains and not
        // equality.
        if (f.text().contains(u"<b>"_s)) {
            EXPECT_FALSE(f.charFormat().isAnchor());
        }
    }
    EXPECT_TRUE(sawLink);
    EXPECT_TRUE(sawBold);
    // toHtml escapes the angle brackets of ordinary text, so finding the escaped form shows that
    // the tag was inserted as characters.
    EXPECT_TRUE(document.toHtml().contains(u"&lt;script&gt;"_s)) << "kept as text, not as an element";
}
