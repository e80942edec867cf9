/*
 * Pins down how the vocabulary list is built, filtered, sorted, exported and checked for problems,
 * and how new terms are suggested from recordings. Terms, metadata and replacement rules go in as
 * plain values, and results are mostly compared whole, so their order counts as much as their
 * content. The two word checks near the end take only the text, so their results rest on the word
 * data they find themselves. The interface language is shared state that the last test switches
 * and puts back.
 */
#include "vocabulary/AppearanceText.h"
#include "vocabulary/MacDictionary.h"
#include "vocabulary/ReportWords.h"
#include "vocabulary/SplitWrongs.h"
#include "vocabulary/VocabularyBook.h"
#include "core/L10n.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace VocabularyBook;

namespace {

using Rules = std::vector<ReplacementRule>;
const QDateTime t0(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc());

// The source comes before the wrong spellings here, while VocabularyItem is filled as term,
// wrongs, added, source. Items that leave out the date share t0 and so tie when sorted by date.
VocabularyItem item(const QString& term, VocabularySource source = VocabularySource::manual, QStringList wrongs = {},
                    QDateTime added = t0)
{
    return {term, wrongs, added, source};
}

QStringList terms(const std::vector<VocabularyItem>& items)
{
    QStringList out;
    for (const VocabularyItem& i : items)
        out.append(i.term);
    return out;
}

}  // namespace

TEST(VocabularyBook, Items)
{
    // The metadata key is the lower-case "gpt", yet it has to be found for the term "GPT". Rules
    // are matched to terms without regard to case too: the one that writes "gpt" adds "gee" to
    // GPT's wrong spellings. The rule for "Other" adds nothing, as that term is not listed.
    // "Plain" has no metadata, so it gets the fallback date t0 and the source legacy.
    const VocabularyMeta::Table meta = {{u"gpt"_s, {t0.addDays(1), VocabularySource::report}}};
    const Rules rules = {{{u"g p t"_s}, u"GPT"_s}, {{u"x"_s}, u"Other"_s}, {{u"gee"_s}, u"gpt"_s}};
    EXPECT_EQ(VocabularyBook::items({u"GPT"_s, u"Plain"_s}, meta, rules, t0),
              (std::vector<VocabularyItem>{{u"GPT"_s, {u"g p t"_s, u"gee"_s}, t0.addDays(1), VocabularySource::report},
                                           {u"Plain"_s, {}, t0, VocabularySource::legacy}}));
}

TEST(VocabularyBook, Filter)
{
    const std::vector<VocabularyItem> items = {
        item(u"foo"_s), item(u"Bar"_s, VocabularySource::manual, {u"afoot"_s}),
        item(u"heard"_s, VocabularySource::suggestion), item(u"ruled"_s, VocabularySource::suggestion, {u"r"_s}),
        item(u"mine"_s, VocabularySource::manual)};
    // Show::unneeded wants three things at once: the term was heard, it came from a suggestion,
    // and it has no wrong spellings. "ruled" fails on its wrong spelling and "mine" on its manual
    // source, which leaves "heard".
    const QSet<QString> heard = {u"heard"_s, u"ruled"_s, u"mine"_s};
    struct Case {
        QString query;
        Show show;
        QStringList expected;
    };
    // The query is trimmed and matched without regard to case, in wrong spellings as well: "
    // Foo\t" finds "Bar" through "afoot". A blank query matches all items. Query and Show must
    // both hold, so "bar" with Show::plain finds nothing, because Bar has a wrong spelling.
    const Case cases[] = {
        {u" Foo\t"_s, Show::all, {u"foo"_s, u"Bar"_s}},
        {u"  "_s, Show::all, {u"foo"_s, u"Bar"_s, u"heard"_s, u"ruled"_s, u"mine"_s}},
        {{}, Show::withRules, {u"Bar"_s, u"ruled"_s}},
        {{}, Show::plain, {u"foo"_s, u"heard"_s, u"mine"_s}},
        {{}, Show::unneeded, {u"heard"_s}},
        {u"bar"_s, Show::plain, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terms(filter(items, c.query, c.show, heard)), c.expected) << c.query.toStdString() << int(c.show);
}

TEST(VocabularyBook, Sorting)
{
    // Newest first. "a" and "c" have the same date, and the one later in the list wins the tie.
    EXPECT_EQ(terms(sorted({item(u"a"_s), item(u"b"_s, VocabularySource::manual, {}, t0.addSecs(5)), item(u"c"_s)},
                           Sort::recent)),
              (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    // Digits compare as numbers, so item2 precedes item10. Chinese terms follow the Latin ones in
    // pinyin order (a before bei); by code point 北 would precede 阿. The empty term lands between
    // the two groups.
    EXPECT_EQ(terms(sorted({item(u"阿里巴巴"_s), item(u"item10"_s), item(u"apple"_s), item(u"Zeta"_s),
                            item(u"item2"_s), item(u"Apple"_s), item(u"北京"_s), item(QString())},
                           Sort::alphabet)),
              (QStringList{u"apple"_s, u"Apple"_s, u"item2"_s, u"item10"_s, u"Zeta"_s, QString(), u"阿里巴巴"_s,
                           u"北京"_s}));
    // Unlike the sort by date, ties keep their list order here: "m" stays before "m2".
    EXPECT_EQ(terms(sorted({item(u"l"_s, VocabularySource::legacy), item(u"f"_s, VocabularySource::file),
                            item(u"m"_s, VocabularySource::manual), item(u"m2"_s, VocabularySource::manual)},
                           Sort::source)),
              (QStringList{u"m"_s, u"m2"_s, u"f"_s, u"l"_s}));
}

TEST(VocabularyBook, PlainTextWordList)
{
    EXPECT_EQ(exportText({item(u"Kubernetes"_s), item(u"Kubernetes"_s, VocabularySource::manual, {u"K8s"_s, u"库伯"_s})}),
              u"Kubernetes\nKubernetes\tK8s、库伯"_s);
    EXPECT_EQ(exportText({}), QString());
}

TEST(VocabularyBook, Issues)
{
    // A stand-alone predicate keeps this test independent of any installed word list. It knows
    // exactly these two spellings.
    const auto isWord = [](const QString& s) { return s == u"cafe"_s || s == u"Cafe"_s; };
    const Rules rules = {{{u"cafe"_s, u" "_s}, u"Kafka"_s}, {{u"Cafe"_s}, u"Other"_s}};
    const std::vector<Issue> found =
        issues({u"OpenAI"_s, u"cafe"_s, u"Open AI"_s, u"R&D"_s, u"open-ai"_s, u"RD"_s}, rules, isWord);
    // Both rule spellings are words, so each gives a CommonWord; the blank one gives nothing.
    // "cafe" is also a listed term that a rule rewrites. Case, spaces and hyphens are ignored when
    // looking for near duplicates, but "&" is not, so "R&D" and "RD" stay apart.
    EXPECT_EQ(found, (std::vector<Issue>{CommonWord{u"cafe"_s, u"Kafka"_s}, CommonWord{u"Cafe"_s, u"Other"_s},
                                         WrongSpelling{u"cafe"_s, u"Kafka"_s},
                                         NearDuplicate{{u"OpenAI"_s, u"Open AI"_s, u"open-ai"_s}}}));
    EXPECT_EQ(commonWords({u" cafe\t"_s, u"\t"_s, u"tea"_s}, isWord), QStringList{u"cafe"_s});
}

TEST(VocabularyBook, Hearing)
{
    struct Case {
        QString raw, proofread;
        Hearing expected;
    };
    const Case cases[] = {
        {u"gpt"_s, u"GPT GPT GPT"_s, {{u"GPT"_s}, {}}},
        {u"GPT"_s, u"GPT GPT"_s, {{}, {u"GPT"_s}}},
        {u"nothing"_s, u"here"_s, {{}, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hearing({u"GPT"_s, QString()}, c.raw, c.proofread), c.expected) << c.proofread.toStdString();
    EXPECT_EQ(hearing({u"ai"_s}, u"said"_s, QString()).heardRight, QStringList{u"ai"_s});  // inside words too
    EXPECT_EQ(misheard({u"aa"_s}, u"aa"_s, u"aaaa aa"_s), QStringList{u"aa"_s});           // 3 > 2 × 1
    // Occurrences are counted without overlap. An overlapping count would find "aa" three times in
    // "aaaa", and 3 > 2 × 1 would wrongly report it.
    EXPECT_TRUE(misheard({u"aa"_s}, u"aa"_s, u"aaaa"_s).isEmpty());                        // twice, not three times
}

TEST(VocabularyBook, Suggestions)
{
    const std::vector<Candidate> candidates = {
        {u"x"_s, u"r1"_s},       {u"2024"_s, u"r1"_s},  {QString(41, u'长'), u"r1"_s}, {u"KNOWN"_s, u"r1"_s},
        {u"Cloud"_s, u"r1"_s},   {u"Ignored"_s, u"r1"_s}, {u"apple"_s, u"r1"_s},
        {u" Apple "_s, u"r1"_s}, {u"Three"_s, u"r1"_s}, {u"tHree"_s, u"r2"_s}, {u"THREE"_s, u"r3"_s},
        {u"Two"_s, u"r1"_s},     {u"Two"_s, u"r2"_s},   {u"Two"_s, u"r2"_s},
    };
    // Single characters, bare numbers, terms over 40 characters, known or ignored terms and a
    // rule's wrong spelling drop out, whatever their case. The rest are trimmed and merged without
    // regard to case: "Three", "tHree" and "THREE" become "Three" with three recordings. "Two"
    // occurs twice in r2, which counts once. Terms from more recordings come first.
    const auto got = suggestions(candidates, {u"known"_s}, {{{u"cloud"_s}, u"Claude"_s}}, {u"ignored"_s}, 40);
    EXPECT_EQ(got, (std::vector<Suggestion>{{u"Three"_s, {u"r1"_s, u"r2"_s, u"r3"_s}},
                                            {u"Two"_s, {u"r1"_s, u"r2"_s}},
                                            {u"Apple"_s, {u"r1"_s}}}));
    EXPECT_TRUE(suggestions(candidates, {}, {}, {}, 0).empty());
    std::vector<Candidate> many;
    for (int i = 0; i < 41; ++i)
        many.push_back({u"Term%1"_s.arg(i), u"r"_s});
    const auto limited = suggestions(many, {}, {}, {}, 40);
    // An ASSERT, because back() on an empty vector is undefined. With one recording each, the
    // terms keep their input order, so Term40 is the one cut off.
    ASSERT_EQ(limited.size(), 40u);
    EXPECT_EQ(limited.back().term, u"Term39"_s);
}

TEST(VocabularyBook, CommonWordsOfTheSystemWordList)
{
    EXPECT_TRUE(ReportWords::isCommonWord(u"apple"_s));
    EXPECT_TRUE(ReportWords::isCommonWord(u"Apple"_s));
    EXPECT_FALSE(ReportWords::isCommonWord(u"kubernetes"_s));
    EXPECT_FALSE(ReportWords::isCommonWord(u"apple pie"_s));
    EXPECT_FALSE(ReportWords::isCommonWord(u"苹果"_s));
}

TEST(DictionaryWordCheck, Hunspell)
{
    struct Case {
        QString text;
        bool expected;
    };
    const Case cases[] = {
        {QString(), false},      {u"house"_s, true},      {u"Houses"_s, true},  {u"housse"_s, false},
        {u" house"_s, false},    {u"house xqzt"_s, false}, {u"房子"_s, false},    // no dictionary for its script
        {u"1234"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacDictionary::isDictionaryWord(c.text), c.expected) << c.text.toStdString();
}

TEST(SplitWrongs, Parts)
{
    // Empty parts are dropped, but the others are not trimmed: " d" keeps its space.
    EXPECT_EQ(splitWrongs(u"a、b,,c；\n d"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u" d"_s}));
    EXPECT_EQ(splitWrongs(u"x\r\ny\rz"_s), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
    EXPECT_TRUE(splitWrongs(QString()).isEmpty());
    EXPECT_TRUE(splitWrongs(u"、,;\n"_s).isEmpty());
}

TEST(AppearanceText, NamesTheRecordings)
{
    const std::vector<Suggestion> s = {{u"One"_s, {u"甲"_s}},
                                       {u"Three"_s, {u"甲"_s, u"乙"_s, u"丙"_s}},
                                       {u"Five"_s, {u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s, u"戊"_s}}};
    L10n::useInterfaceLanguage(false);
    EXPECT_EQ(appearanceText(u"one"_s, s), QString());  // exact spelling only
    EXPECT_EQ(appearanceText(u"One"_s, s), u"出现在：甲"_s);
    EXPECT_EQ(appearanceText(u"Three"_s, s), u"出现在：甲、乙、丙"_s);
    // Past three recordings the names stop and the total follows, so 5 counts the named ones too.
    EXPECT_EQ(appearanceText(u"Five"_s, s), u"出现在：甲、乙、丙 等 5 场"_s);
    L10n::useInterfaceLanguage(true);
    EXPECT_TRUE(appearanceText(u"Three"_s, s).contains(u"甲, 乙, 丙"_s));
    // The language outlives this test, so leaving it switched would change the texts that later
    // tests in the same process see.
    L10n::useInterfaceLanguage(false);
}
