#include "vocabulary/ReplacementRules.h"
#include "support/TempHome.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

using Rules = std::vector<ReplacementRule>;

}  // namespace

TEST(ReplacementRules, Applying)
{
    struct Case {
        Rules rules;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {{}, u"原样"_s, u"原样"_s},
        {{{{u"openai"_s}, u"OpenAI"_s}}, u"openai 和 OPENAI"_s, u"OpenAI 和 OpenAI"_s},  // an outer spelling
        {{{{u"克劳"_s}, u"克劳德"_s}}, u"克劳德和克劳"_s, u"克劳德和克劳德"_s},            // the right term is protected
        {{{{u"open ai"_s}, u"OpenAI"_s}}, u"open ai, OPENAI and openai"_s, u"OpenAI, OpenAI and OpenAI"_s},
        {{{{u"Open AI"_s, u"Open"_s}, u"OpenAI"_s}}, u"Open AI or Open"_s, u"OpenAI or OpenAI"_s},
        {{{{u"GPT"_s}, u"G.P.T."_s}}, u"ChatGPT、GPT4 和 用GPT写"_s, u"ChatGPT、GPT4 和 用G.P.T.写"_s},
        {{{{u"price"_s}, u"$1 \\1 \\"_s}}, u"the price"_s, u"the $1 \\1 \\"_s},  // inserted literally
        {{{{u"a"_s}, QString()}}, u"a b"_s, u"a b"_s},                                    // no replacement: no step
        {{{{QString()}, u"X"_s}}, u"a b"_s, u"a b"_s},                                    // no spelling: no step
        {{{{u"a"_s}, u"b"_s}, {{u"b"_s}, u"c"_s}}, u"a"_s, u"c"_s},                       // rules run in order
        // Mixed Chinese and English: a spelling with Chinese matches inside words, an ASCII one only alone.
        {{{{u"cloud code"_s, u"克劳德扣的"_s}, u"Claude Code"_s}}, u"用克劳德扣的写，cloud code 和 cloud coder"_s,
         u"用Claude Code写，Claude Code 和 cloud coder"_s},
        {{{{u"克劳"_s, u"克劳德 AI"_s}, u"Claude"_s}}, u"克劳德 AI 和克劳"_s, u"Claude 和Claude"_s},  // longest first
        // A rule written in lower case takes the capitals of what it replaces, and the right term
        // already written keeps its own.
        {{{{u"too lazy"_s}, u"school visit"_s}}, u"**Too lazy**: too lazy, TOO LAZY"_s,
         u"**School visit**: school visit, SCHOOL VISIT"_s},
        {{{{u"lazy"_s}, u"school visit"_s}}, u"**School visit** and School Visit, lazy"_s,
         u"**School visit** and School Visit, school visit"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplacementRules::apply(c.rules, c.text), c.expected) << c.text.toStdString();

    const std::vector<TranscriptParagraph> paragraphs = {{0, 1, u"cloud"_s}, {1, 2, u"别的"_s}};
    EXPECT_EQ(ReplacementRules::apply({{{u"cloud"_s}, u"Claude"_s}}, paragraphs),
              (std::vector<TranscriptParagraph>{{0, 1, u"Claude"_s}, {1, 2, u"别的"_s}}));
    EXPECT_EQ(ReplacementRules::apply(Rules{}, paragraphs), paragraphs);
}

TEST(ReplacementRules, PromptLine)
{
    EXPECT_EQ(ReplacementRules::promptText({}), QString());
    EXPECT_EQ(ReplacementRules::promptText({{{u"a"_s, u"b"_s}, u"C"_s}, {{u"d"_s}, u"E"_s}, {{u"f"_s}, QString()}}),
              u"已知的识别错误（左边一律改成右边）：a、b → C；d → E；f → \n\n"_s);
}

TEST(ReplacementRules, AddingSpellingsForATerm)
{
    struct Case {
        QString spellings;
        QString term;
        Rules rules;
        Rules expected;
    };
    const Case cases[] = {
        {u"cloud, Claude"_s, u" claude "_s, {}, {{{u"cloud"_s}, u"claude"_s}}},
        {u"A；B"_s, u"X"_s, {{{u"A"_s, u"C"_s}, u"Y"_s}}, {{{u"C"_s}, u"Y"_s}, {{u"A"_s, u"B"_s}, u"X"_s}}},
        {u"a"_s, u"X"_s, {{{u"A"_s}, u"Y"_s}}, {{{u"a"_s}, u"X"_s}}},
        {u"b、B"_s, u"x"_s, {{{u"a"_s}, u"X"_s}}, {{{u"a"_s, u"b"_s}, u"X"_s}}},
        {u"a"_s, u"  "_s, {{{u"z"_s}, u"Z"_s}}, {{{u"z"_s}, u"Z"_s}}},
        {u"X、x"_s, u"x"_s, {{{u"z"_s}, u"Z"_s}}, {{{u"z"_s}, u"Z"_s}}},
        {u"p\nq、p"_s, u"R"_s, {}, {{{u"p"_s, u"q"_s}, u"R"_s}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplacementRules::adding(c.spellings, c.term, c.rules), c.expected) << c.spellings.toStdString();
    EXPECT_EQ(ReplacementRules::removing(u"x"_s, {{{u"a"_s}, u"X"_s}, {{u"b"_s}, u"Y"_s}}), (Rules{{{u"b"_s}, u"Y"_s}}));
}

TEST(ReplacementRules, TheFile)
{
    TempHome home;
    const QString file = home.path(u"root/replacements.json"_s);
    const Rules rules = {{{u"克劳"_s, u"cloud"_s}, u"Claude"_s}};
    ReplacementRules::save(rules, file);  // the folder is made first
    EXPECT_EQ(readFile(file), "[\n  {\n    \"find\" : [\n      \"克劳\",\n      \"cloud\"\n    ],\n"
                              "    \"replacement\" : \"Claude\"\n  }\n]");
    EXPECT_EQ(ReplacementRules::load(file), rules);

    EXPECT_TRUE(ReplacementRules::load(home.path(u"missing.json"_s)).empty());
    EXPECT_FALSE(QFile::exists(file + u".unread"_s));  // nothing lost, nothing kept aside
}

TEST(ReplacementRules, ABadRuleLosesOnlyItselfAndIsKeptAside)
{
    TempHome home;
    const QString file = home.path(u"root/replacements.json"_s);
    const QByteArray written = R"([{"find":["a"],"replacement":"A"},{"find":["b"]},{"find":["c"],"replacement":"C"}])";
    writeFile(file, written);
    const Rules read = ReplacementRules::load(file);
    EXPECT_EQ(read, (Rules{{{u"a"_s}, u"A"_s}, {{u"c"_s}, u"C"_s}}));
    ReplacementRules::save(read, file);  // the next save keeps only what read
    EXPECT_EQ(readFile(file + u".unread"_s), written);

    writeFile(file, "[{");  // not JSON at all: nothing reads, and the file is kept too
    EXPECT_TRUE(ReplacementRules::load(file).empty());
    EXPECT_EQ(readFile(file + u".unread"_s), written);  // an earlier copy is not replaced
    QDir root(home.path(u"root"_s));
    EXPECT_EQ(root.entryList({u"replacements.json.unread-*"_s}, QDir::Files | QDir::Hidden).size(), 1);
}
