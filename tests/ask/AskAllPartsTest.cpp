// The values, history file, prompts, citation links and retrieval steps of
// asking all recordings: pure parts over values and files.

#include "ask/AskAllCitations.h"
#include "ask/AskAllError.h"
#include "ask/AskAllPrompts.h"
#include "ask/AskAllRecords.h"
#include "ask/AskAllRetrieval.h"
#include "ask/AskScope.h"
#include "core/L10n.h"
#include "summary/Prompts.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// Builds times in UTC, so that the instants and the numbers written to the history file do not
// depend on the zone of the machine.
QDateTime utc(int y, int mo, int d, int h = 10) { return QDateTime(QDate(y, mo, d), QTime(h, 0), QTimeZone::utc()); }

// The source date carries 250 ms and the hit starts at 12.5 s, so a format that rounded to whole
// seconds would fail the round trip. With deep left empty, the entry is written without its
// deepRead key.
AskAllEntry entry(const QString& q, const QDateTime& at, std::optional<bool> deep = std::nullopt)
{
    return {q, u"答 [x](kest-open:a@3)"_s, at, {{u"a"_s, u"第一讲"_s, utc(2025, 3, 1).addMSecs(250)}},
            {{u"a"_s, 12.5, u"原话"_s}}, u"全部录音"_s, deep};
}

// Puts line i at start + 5 × i seconds. The end stays at start + 10 however many texts are given,
// so from the fourth line on a line would start past the end.
AskPassage passage(double start, const QStringList& texts)
{
    AskPassage p{start, start + 10, {}};
    for (int i = 0; i < texts.size(); ++i)
        p.lines.push_back({start + i * 5, texts[i]});
    return p;
}

SessionMeta meta(const QString& id, const QDateTime& at, const QString& title,
                 const std::optional<QString>& series = std::nullopt)
{
    SessionMeta m;
    m.id = id;
    m.createdAt = at;
    m.title = title;
    m.series = series;
    return m;
}

}  // namespace

TEST(AskAllStoreTest, EntriesRoundTripWithTheirDatesAndOptionalDeepRead)
{
    TempHome home;
    const QString path = home.path(u"root/not-yet/ask-all.json"_s);
    // A file that does not exist, in a folder that does not exist, reads as an empty history.
    EXPECT_TRUE(AskAllStore::load(path).empty());
    const QDateTime fractional = QDateTime::fromMSecsSinceEpoch(1741000000123, QTimeZone::utc());
    // The first entry has no deepRead value and the second has true; the count of one key below
    // relies on that.
    const std::vector<AskAllEntry> entries = {entry(u"一"_s, fractional), entry(u"二"_s, utc(2025, 3, 2), true)};
    AskAllStore::save(entries, path);  // makes the missing folders
    EXPECT_EQ(AskAllStore::load(path), entries);
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes.count("\"deepRead\""), 1);
    EXPECT_FALSE(bytes.contains('\n'));
    // This epoch lies 978,307,200 s after the Unix one, and 1,741,000,000.123 − 978,307,200 =
    // 762,692,800.123. The milliseconds have to survive, or the loaded entries would not equal the
    // saved ones.
    EXPECT_TRUE(bytes.contains("\"askedAt\":762692800.123")) << bytes.toStdString();  // since 2001-01-01 UTC
    // Saving an empty list still writes, so a cleared history does not come back at the next load.
    AskAllStore::save({}, path);
    EXPECT_EQ(readFile(path), "[]");
}

TEST(AskAllStoreTest, ADamagedHistoryLosesOnlyItsUnreadableEntries)
{
    TempHome home;
    const QString path = home.path(u"ask-all.json"_s);
    // The encoded text is a whole array; mid(1) drops its opening bracket and chopped(1) its
    // closing one, which leaves the bare object to paste into a damaged array.
    const QByteArray good = AskAllStore::encoded({entry(u"留下"_s, utc(2025, 3, 1))}).mid(1).chopped(1);
    // The second object is valid JSON but has no hits key. A missing deepRead is accepted, while a
    // missing hits makes the entry unreadable.
    const QByteArray damaged = "[" + good + R"(,{"question":"no hits","answer":"","askedAt":1,"sources":[],"scope":""}])";
    writeFile(path, damaged);
    const auto entries = AskAllStore::load(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].question, u"留下"_s);
    // What could not be read is kept beside the file before a save replaces it.
    const QStringList aside = QDir(home.path()).entryList({u"ask-all.json.unreadable-*"_s});
    // The copy comes from load itself, since nothing in this test saves. It holds the damaged file
    // byte for byte, the readable entry included.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(home.path(aside[0])), damaged);

    // No entry can be recovered from these: one is an object where an array is expected, the other
    // is no JSON at all. Both load as an empty history.
    for (const QByteArray& bad : {QByteArray("{\"question\":1}"), QByteArray("not json")}) {
        writeFile(path, bad);
        EXPECT_TRUE(AskAllStore::load(path).empty());
    }
}

// Bytes damaged inside one entry lose that entry alone, however they break it.
TEST(AskAllStoreTest, DamagedBytesInOneEntryLoseOnlyThatEntry)
{
    TempHome home;
    const QString path = home.path(u"ask-all.json"_s);
    const auto one = [](const QString& q, int day) {
        return AskAllStore::encoded({entry(q, utc(2025, 3, day))}).mid(1).chopped(1);
    };
    // The second question holds quotes, braces and brackets inside a JSON string. A recovery that
    // counted braces without regard to strings would split that entry in the wrong place.
    const QByteArray a = one(u"第一问"_s, 1), b = one(u"第二问 {\"x\":[1,{2}]}"_s, 2), c = one(u"第三问"_s, 3);
    // Works on a fresh copy of the second entry each time. The check that something changed
    // matters: if the pattern stopped matching the encoded text, the case would run on intact
    // bytes and prove nothing.
    const auto broken = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray damaged = b;
        damaged.replace(from, to);
        EXPECT_NE(damaged, b);
        return damaged;
    };
    // In the first four cases the middle entry is damaged, in the last the third is cut in half.
    // The missing quote leaves a string open and the missing brace leaves an object open, so both
    // run on into the third entry, which must still be found. The cut-off file has no closing
    // bracket either, and its two whole entries remain.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList kept;
    } cases[] = {
        {"bytes that are not UTF-8", "[" + a + ',' + broken("第二问", "\xff\xfe") + ',' + c + ']', {u"第一问"_s, u"第三问"_s}},
        {"a value missing", "[" + a + ',' + broken("\"scope\":\"", "\"scope\":,\"") + ',' + c + ']', {u"第一问"_s, u"第三问"_s}},
        {"a quote missing", "[" + a + ',' + broken("全部录音\"", "全部录音") + ',' + c + ']', {u"第一问"_s, u"第三问"_s}},
        {"a brace missing", "[" + a + ',' + b.chopped(1) + ',' + c + ']', {u"第一问"_s, u"第三问"_s}},
        {"cut off in the last", "[" + a + ',' + b + ',' + c.left(c.size() / 2), {u"第一问"_s, u"第二问 {\"x\":[1,{2}]}"_s}},
    };
    for (const auto& t : cases) {
        writeFile(path, t.bytes);
        QStringList kept;
        for (const AskAllEntry& e : AskAllStore::load(path))
            kept.append(e.question);
        // The lists are compared in order, so recovery has to keep the order of the file.
        EXPECT_EQ(kept, t.kept) << t.what;
    }
}

TEST(AskAllScopeLabelTest, SeriesThenDays)
{
    const QDateTime from = QDate(2025, 3, 1).startOfDay(), to = QDate(2025, 3, 8).startOfDay();
    // A scope ends before its upper bound, so midnight on 8 March is labelled with the last day
    // included, 7 March. An open start shows as an ellipsis and an open end as today. A series
    // comes before the days, joined to them by a middle dot.
    const std::vector<std::tuple<bool, AskScope, QString>> cases = {
        {false, AskScope::all(), u"全部录音"_s},
        {false, AskScope{std::nullopt, std::nullopt, u"产品课"_s}, u"产品课"_s},
        {false, AskScope{from, to, std::nullopt}, u"3月1日–3月7日"_s},
        {true, AskScope{from, to, std::nullopt}, u"Mar 1–Mar 7"_s},
        {false, AskScope{from, std::nullopt, std::nullopt}, u"3月1日–今天"_s},
        {false, AskScope{std::nullopt, to, std::nullopt}, u"…–3月7日"_s},
        {false, AskScope{from, to, u"产品课"_s}, u"产品课 · 3月1日–3月7日"_s},
        {false, AskScope{std::nullopt, to, u""_s}, u" · …–3月7日"_s},
    };
    for (const auto& [english, scope, label] : cases) {
        L10n::useInterfaceLanguage(english);
        EXPECT_EQ(askAllScopeLabel(scope), label);
    }
    // The language outlives the test, so it goes back to Chinese here; the scope errors expected
    // further down are Chinese texts.
    L10n::useInterfaceLanguage(false);
}

TEST(QuestionUnderstandingTest, ThePromptCarriesTheLastThreeAnswersCut)
{
    std::vector<AskEntry> earlier;
    // Answer i is 700 copies of the digit i, so the prompt shows which answers were kept and how
    // much of each.
    for (int i = 1; i <= 4; ++i)
        earlier.push_back({u"问%1"_s.arg(i), QString(700, QChar(u'0' + i)), utc(2025, 3, i)});
    const QString prompt =
        AskAll::understandingPrompt(u"第二个呢？"_s, earlier, QDateTime(QDate(2025, 3, 9), QTime(12, 0)), {u"产品课"_s, u"AI"_s});
    // Today is the date passed in, not that of the clock. The list starts at the second question,
    // because three of the four pairs go in.
    EXPECT_TRUE(prompt.startsWith(u"The user is searching their own recordings (talks, courses, meetings; Chinese and "
                                  u"English, speech-recognized). Prepare the search for their question.\nToday is "
                                  u"2025-03-09. Their series (named groups of recordings): “产品课”, “AI”.\n"
                                  u"Earlier questions and answers, for follow-ups:\nQ: 问2\nA: "_s));
    EXPECT_FALSE(prompt.contains(u"问1"_s));
    // Six hundred 4s directly before the question show that the cut adds no ellipsis. Together
    // with the check for 601 below, they fix the length exactly.
    EXPECT_TRUE(prompt.contains(QString(600, u'4') + u"\n\nQuestion: 第二个呢？\n\nOutput JSON only, with these fields:\n"_s));
    EXPECT_FALSE(prompt.contains(QString(601, u'4')));
    EXPECT_TRUE(prompt.endsWith(u"Leave out filler words like how, what, 怎么, 什么."_s));
    // Without earlier answers their whole section is left out, and an empty series list reads as
    // (none).
    EXPECT_TRUE(AskAll::understandingPrompt(u"q"_s, {}, QDateTime::currentDateTime(), {})
                    .contains(u"(named groups of recordings): (none).\n\nQuestion: q"_s));
}

TEST(QuestionUnderstandingTest, RepliesAreReadFieldByFieldWithDefaults)
{
    const QStringList series = {u"产品课"_s};
    const auto parse = [&](const QString& reply) { return AskAll::parseUnderstanding(reply, u"原问题"_s, series); };
    // What a reply without usable fields turns into: the typed question stands in for the restated
    // one, with no terms, dates or series, and the question is not an overview.
    const AskUnderstanding defaults{u"原问题"_s, {}, std::nullopt, std::nullopt, std::nullopt, false};

    // The object sits between prose and a code fence. The question is trimmed, the terms are those
    // of zh and then en without blank strings and the number 3, and the kind matches in either
    // case. The last day is inclusive in the reply but exclusive in the result, so 2024-11-30
    // becomes the start of 1 December.
    const AskUnderstanding full = parse(
        u"好的：\n```json\n{\"question\":\" 产品课的定价 \",\"zh\":[\"定价\",\" \",3],\"en\":[\"\",\"  \",\"deadline\"],"
        u"\"from\":\"2024-11-01\",\"to\":\"2024-11-30\",\"series\":\"产品课\",\"kind\":\"Overview\"}\n```"_s);
    EXPECT_EQ(full.question, u"产品课的定价"_s);
    EXPECT_EQ(full.terms, (QStringList{u"定价"_s, u"deadline"_s}));
    EXPECT_EQ(full.from, QDate(2024, 11, 1).startOfDay());
    EXPECT_EQ(full.to, QDate(2024, 12, 1).startOfDay());
    EXPECT_EQ(full.series, u"产品课"_s);
    EXPECT_TRUE(full.overview);

    EXPECT_EQ(parse(u"no json"_s), defaults);
    // Two objects in one reply, or braces in the wrong order, give the defaults and raise no
    // error.
    EXPECT_EQ(parse(u"{\"a\":1} and {\"b\":2}"_s), defaults);
    EXPECT_EQ(parse(u"}{"_s), defaults);
    // Each field falls to its own rule: zh is a string and not a list, the end lies before the
    // start so both dates go, and the trailing spaces keep series and kind from matching, as
    // neither is trimmed.
    const AskUnderstanding odd = parse(
        u"{\"zh\":\"定价\",\"from\":\"2024-11-05\",\"to\":\"2024-11-04\",\"series\":\"产品课 \",\"kind\":\"overview \"}"_s);
    EXPECT_EQ(odd, defaults);
    // Equal dates are a valid range of one day, from the start of the 5th up to the start of the
    // 6th.
    const AskUnderstanding oneDay = parse(u"{\"from\":\"2024-11-05\",\"to\":\"2024-11-05\",\"kind\":\"specific\"}"_s);
    EXPECT_EQ(oneDay.from, QDate(2024, 11, 5).startOfDay());
    EXPECT_EQ(oneDay.to, QDate(2024, 11, 6).startOfDay());
    EXPECT_FALSE(parse(u"{\"to\":\"2024-11-05\"}"_s).from);
    // A date that is not in ISO form is dropped by itself, and the other bound still holds.
    EXPECT_EQ(parse(u"{\"from\":\"Nov 5\",\"to\":\"2024-11-05\"}"_s).to, QDate(2024, 11, 6).startOfDay());
}

TEST(AskAllPromptsTest, SystemPromptAndLanguageNotes)
{
    // Traditional Chinese starts from the Chinese prompt in simplified characters and gets its own
    // language instruction at the end. Japanese gets the English prompt.
    const QString zh = AskAll::answerSystemPrompt(WriteLanguage::zhHant);
    EXPECT_TRUE(zh.startsWith(u"你根据从用户的录音里找出的片段回答问题。\n- 每条录音标成 R1、R2……"_s));
    EXPECT_TRUE(zh.endsWith(u"不要用「他」「她」。\n"_s + Prompts::attribution() + u'\n'
                            + Prompts::languageInstruction(WriteLanguage::zhHant)));
    EXPECT_TRUE(AskAll::answerSystemPrompt(WriteLanguage::ja)
                    .startsWith(u"You answer questions about the user's recordings using excerpts found in them.\n"_s));
    // The flag marks an overview question. Its answer rests on summaries of whole recordings, so
    // the citation form shown to the model has no time.
    const std::vector<std::tuple<WriteLanguage, bool, QString>> notes = {
        {WriteLanguage::zh, false, u"\n\n（用简体中文回答，每个说法后面写出处 [R1 00:12:34]。）"_s},
        {WriteLanguage::zhHant, true, u"\n\n（用繁體中文回答，每個說法後面寫出處 [R1]。）"_s},
        {WriteLanguage::ja, false, u"\n\n(Answer in Japanese, and cite each point as [R1 00:12:34].)"_s},
    };
    for (const auto& [language, overview, note] : notes)
        EXPECT_EQ(AskAll::languageNote(language, overview), note);
    // One hour past local midnight, so the header prints 1 March in whatever zone the test runs.
    const AskSource weekly{u"w"_s, u"Weekly sync"_s, QDate(2025, 3, 1).startOfDay().addSecs(3600)};
    EXPECT_EQ(AskAll::header(3, weekly, true), u"R3: “Weekly sync” 2025-03-01"_s);
    EXPECT_EQ(AskAll::header(3, weekly, false), u"R3：《Weekly sync》2025-03-01"_s);
}

TEST(AskAllPromptsTest, ExcerptAndOverviewPrompts)
{
    // Empty excerpts do not leave a gap: the prompt tells the model that nothing matched.
    EXPECT_EQ(AskAll::excerptPrompt(u"q"_s, {}, {}, WriteLanguage::en),
              u"Excerpts from the recordings:\n(Nothing in the recordings matched this question.)\n\nQuestion: q"
              u"\n\n(Answer in English, and cite each point as [R1 00:12:34].)"_s);
    // These 800 characters go in whole, while understandingPrompt cuts each earlier answer to 600.
    const std::vector<AskEntry> earlier = {{u"前一问"_s, QString(800, u'长'), utc(2025, 3, 1)}};
    EXPECT_EQ(AskAll::excerptPrompt(u"问"_s, u"R1：《讲》2025-03-01\n[R1 00:00:05] 话"_s, earlier, WriteLanguage::zhHant),
              u"录音片段：\nR1：《讲》2025-03-01\n[R1 00:00:05] 话\n\n之前的问答（理解追问用）：\n问：前一问\n答："_s
                  + QString(800, u'长') + u"\n\n问题：问\n\n（用繁體中文回答，每個說法後面寫出處 [R1 00:12:34]。）"_s);
    // Each summary is trimmed before it goes under its header, so stray blank lines do not add to
    // the one that separates two recordings.
    EXPECT_EQ(AskAll::overviewPrompt(u"主题？"_s, {{u"R1：《甲》2025-03-01"_s, u"\n\n  总结甲  \n"_s}, {u"R2：《乙》2025-03-02"_s, u"总结乙"_s}},
                                     {}, WriteLanguage::zh),
              u"下面是用户几条录音的总结，每条标成 R1、R2……。这个问题问的是整体，引用时写到录音这一级，写成 [R1]（不写时间）。\n"
              u"R1：《甲》2025-03-01\n总结甲\n\nR2：《乙》2025-03-02\n总结乙\n\n问题：主题？\n\n（用简体中文回答，每个说法后面写出处 [R1]。）"_s);
}

TEST(AskAllPromptsTest, EarlierAnswersGoInWithoutTheirLinks)
{
    // An answer with finished links, each of which must shrink to its label. The brackets go too,
    // so [R2](kest-open:b@0) becomes R2, and a number from an earlier answer no longer has the
    // form of a citation.
    const QString stored = u"定价分三档 [第一讲 · 03:20](kest-open:2025-03-01_100000@200)、[R2](kest-open:b@0)。"_s;
    const std::vector<AskEntry> earlier = {{u"怎么定价？"_s, stored, utc(2025, 3, 1)}};
    const QString plain = u"定价分三档 第一讲 · 03:20、R2。"_s;
    EXPECT_EQ(AskAll::earlierText(earlier, false), u"之前的问答（理解追问用）：\n问：怎么定价？\n答："_s + plain + u"\n\n"_s);
    // The understanding prompt quotes earlier answers as well, so it has to strip the links in the
    // same way.
    const QString understanding = AskAll::understandingPrompt(u"第二档呢？"_s, earlier, utc(2025, 3, 9), {});
    EXPECT_TRUE(understanding.contains(u"Q: 怎么定价？\nA: "_s + plain + u'\n')) << understanding.toStdString();
    EXPECT_FALSE(understanding.contains(u"kest-open"_s));
}

TEST(CitationLinksTest, BracketsBecomeLinksOntoQuotedLines)
{
    // The number in a citation is the one-based place in this list: R1 is a, R2 is b, and R7
    // matches no source, so it is removed.
    const std::vector<AskSource> sources = {{u"a"_s, u"Weekly planning meeting"_s, utc(2025, 3, 1)},
                                            {u"b"_s, u"第二讲"_s, utc(2025, 3, 2)},
                                            {u"c"_s, u"无原话"_s, utc(2025, 3, 3)}};
    // The lines of b are out of order, so the lookup cannot count on sorted input. Recording c has
    // no lines to match a time against, so its link opens at 0 and shows no time.
    const AskAll::LineMap lines = {{u"a"_s, {{752, u"x"_s}, {900, u"y"_s}}}, {u"b"_s, {{3720, u"z"_s}, {100, u"w"_s}, {200.5, u"v"_s}}}};
    // A cited time moves to a line of the recording: 00:12:34 is 754 s, and the line at 752 gives
    // 12:32. A time shortly before a line still matches, 97 s going to 100, but 94 s does not, nor
    // does 1000 s after the line at 900; such a citation vanishes. A time without an R number
    // belongs to the recording named before it. The title is left out when a citation follows
    // another of the same recording across 、 or ，, and returns after other text such as 和.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"见 [R1 00:12:34]。"_s, u"见 [Weekly planning meeting · 12:32](kest-open:a@752)。"_s},
        {u"[R1 00:12:34, R2 1:02:03]"_s,
         u"[Weekly planning meeting · 12:32](kest-open:a@752) [第二讲 · 1:02:00](kest-open:b@3720)"_s},
        {u"[R1 00:12:34；00:15:00]"_s, u"[Weekly planning meeting · 12:32](kest-open:a@752)、[15:00](kest-open:a@900)"_s},
        {u"[R2 00:03:20]"_s, u"[第二讲 · 03:20](kest-open:b@200)"_s},                  // 0.5 s before
        {u"[R2 00:01:37]"_s, u"[第二讲 · 01:40](kest-open:b@100)"_s},                  // 3 s before the first
        {u"[R2 00:01:34]"_s, u""_s},                                                      // 6 s before: dropped
        {u"[R1 00:16:40]"_s, u""_s},                                                      // 100 s after
        {u"[R1]"_s, u"[Weekly planning meeting](kest-open:a@0)"_s},
        {u"[R3 00:01:00]"_s, u"[无原话](kest-open:c@0)"_s},
        {u"前文[R7 00:01:00]后文"_s, u"前文后文"_s},
        {u"[R1 around minute 12] [00:12:34] [x](y)"_s, u"[R1 around minute 12] [00:12:34] [x](y)"_s},
        {u"[R1](kest-open:a@0)"_s, u"[R1](kest-open:a@0)"_s},
        {u"[R1 00:12:34]、[R1 00:15:00]，[R1 00:15:00] 和 [R1 00:15:00]"_s,
         u"[Weekly planning meeting · 12:32](kest-open:a@752)、[15:00](kest-open:a@900)、[15:00](kest-open:a@900) 和 "
         u"[Weekly planning meeting · 15:00](kest-open:a@900)"_s},
    };
    // Brackets that are no citation come back unchanged, and so does a label that already has its
    // link, which keeps it from being wrapped in a second one.
    for (const auto& [answer, linked] : cases)
        EXPECT_EQ(AskAll::linkCitations(answer, sources, lines), linked) << answer.toStdString();
    // The answer cites c before a, yet the result follows the order of the sources; b is not cited
    // and is left out.
    EXPECT_EQ(AskAll::citedSources(u"[甲](kest-open:c@0) [乙](kest-open:a@3)"_s, sources),
              (std::vector<AskSource>{sources[0], sources[2]}));
}

TEST(CitationLinksTest, ShortTitles)
{
    // Fourteen Chinese characters stay whole while fifteen are cut to twelve, so a cut goes back
    // further than the limit; Latin text keeps 26 characters. Square brackets and the backslash
    // become full-width forms, because in Markdown they could end or escape the link label.
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(30, u'a'), QString(26, u'a') + u'…'},
        {QString(15, u'讲'), QString(12, u'讲') + u'…'},
        {QString(14, u'讲'), QString(14, u'讲')},
        {u"  Plan [draft] a\\b "_s, u"Plan ［draft］ a＼b"_s},
    };
    for (const auto& [title, shortTitle] : cases)
        EXPECT_EQ(AskAll::linkTitle(title), shortTitle);
}

TEST(AskAllRetrievalTest, PicksBecomeExcerptsAndLabelledText)
{
    // Passage i starts at i × 60 s, so index 3 appears below as 180 and as 00:03:00.
    std::vector<AskPassage> a;
    for (int i = 0; i < 10; ++i)
        a.push_back(passage(i * 60.0, {u"A%1"_s.arg(i)}));
    const std::vector<AskPassage> b = {passage(3725.9, {u"B0"_s, u"B0b"_s})};
    const auto lookup = [&](const QString& id) { return id == u"A"_s ? a : id == u"B"_s ? b : std::vector<AskPassage>{}; };
    // The result follows the recording order given, B before A, not the order of the picks. Within
    // A the neighbours 3 and 4 join into one excerpt and 7 stands apart. The second pick of 4 adds
    // nothing, and the index past the end and the recording without passages are dropped.
    const auto excerpts = AskAll::excerpts({{u"A"_s, 3}, {u"A"_s, 4}, {u"A"_s, 7}, {u"B"_s, 0}, {u"A"_s, 4},
                                            {u"A"_s, 99}, {u"C"_s, 0}},
                                           {u"B"_s, u"A"_s}, lookup);
    ASSERT_EQ(excerpts.size(), 3u);
    EXPECT_EQ(excerpts[0].recording, u"B"_s);
    EXPECT_EQ(excerpts[1].lines, (std::vector<AskLine>{{180, u"A3"_s}, {240, u"A4"_s}}));
    EXPECT_EQ(excerpts[2].lines, (std::vector<AskLine>{{420, u"A7"_s}}));
    EXPECT_TRUE(AskAll::excerpts({{u"A"_s, 99}}, {u"A"_s}, lookup).empty());

    const std::vector<AskSource> sources = {{u"S"_s, u"无片段"_s, utc(2025, 3, 1)},
                                            {u"A"_s, u"甲"_s, utc(2025, 3, 2)},
                                            {u"B"_s, u"乙"_s, utc(2025, 3, 3)}};
    // Numbers come from the place in sources, so S keeps R1 although it prints nothing. The text
    // follows sources too, not the excerpts, where B comes first. A line with an ellipsis marks
    // the gap between two excerpts of one recording. Seconds are cut and not rounded: 3725.9 gives
    // 01:02:05.
    EXPECT_EQ(AskAll::excerptText(sources, excerpts, false),
              u"R2：《甲》2025-03-02\n[R2 00:03:00] A3\n[R2 00:04:00] A4\n…\n[R2 00:07:00] A7\n\n"
              u"R3：《乙》2025-03-03\n[R3 01:02:05] B0\n[R3 01:02:10] B0b"_s);
}

TEST(AskAllRetrievalTest, ScopeFallsBackOnlyForTheWholeLibrary)
{
    const std::vector<SessionMeta> indexed = {meta(u"n"_s, utc(2025, 3, 9), u"新"_s, u"产品课"_s),
                                              meta(u"o"_s, utc(2025, 3, 1), u"旧"_s)};
    AskUnderstanding lastWeek{u"q"_s, {}, QDate(2025, 1, 1).startOfDay(), QDate(2025, 1, 8).startOfDay(), std::nullopt, false};
    // Both recordings date from March, so the range in January admits neither. The page asks for
    // everything and just the question narrows it, so the search widens to the whole library
    // again.
    const auto fallback = AskAll::resolveScope(AskScope::all(), lastWeek, indexed);
    EXPECT_TRUE(fallback.scope.isAll());
    EXPECT_EQ(fallback.ids, (QSet<QString>{u"n"_s, u"o"_s}));
    AskUnderstanding named{u"q"_s, {}, std::nullopt, std::nullopt, u"产品课"_s, false};
    // A series named by the question does narrow the search when it matches: n belongs to it, o
    // has none.
    EXPECT_EQ(AskAll::resolveScope(AskScope::all(), named, indexed).ids, QSet<QString>{u"n"_s});
    // The page's own range wins over what the question names.
    EXPECT_EQ(AskAll::resolveScope(AskScope::days(QDate(2025, 3, 1), QDate(2025, 3, 1)), named, indexed).ids,
              QSet<QString>{u"o"_s});

    // Gives (none) when nothing is thrown, so a missing error shows up as a failed comparison.
    const auto failure = [&](const AskScope& page, const std::vector<SessionMeta>& list) {
        try {
            AskAll::resolveScope(page, lastWeek, list);
        } catch (const AskAllError& e) {
            return e.errorDescription();
        }
        return u"(none)"_s;
    };
    // The page itself chose this series, so an empty result is an error and does not widen. An
    // empty library has a message of its own.
    EXPECT_EQ(failure(AskScope{std::nullopt, std::nullopt, u"别的系列"_s}, indexed), u"这个范围里没有录音。换一个范围再问。"_s);
    EXPECT_EQ(failure(AskScope::all(), {}), u"还没有带转写稿的录音。"_s);
}

TEST(AskAllRetrievalTest, SelectionCapsEachRecordingAndHitsAreCut)
{
    AskCache cache;
    std::vector<SessionMeta> indexed;
    // Twelve recordings of twenty passages, newest first. Passage i of recording r becomes doc r ×
    // 20 + i, which the round robin list below counts on.
    for (int r = 0; r < 12; ++r) {
        const QString id = u"r%1"_s.arg(r, 2, 10, QChar(u'0'));
        indexed.push_back(meta(id, utc(2025, 3, 20 - r), u"讲座"_s));
        AskCached entry;
        for (int i = 0; i < 20; ++i)
            entry.passages.push_back(passage(i * 60.0, {u"预算 budget 第%1段 "_s.arg(i) + QString(300, u'长')}));
        cache.insert(id, entry);
    }
    const QSet<QString> all = [&] {
        QSet<QString> s;
        for (const auto& m : indexed)
            s.insert(m.id);
        return s;
    }();
    const AskAll::Docs docs = AskAll::docs(indexed, all, cache);
    ASSERT_EQ(docs.docs.size(), 240u);
    // The title goes in front of the passage text, so its words count in the keyword search.
    EXPECT_TRUE(docs.docs[0].text.startsWith(u"讲座 预算 budget 第0段"_s));
    EXPECT_FALSE(docs.anyVector());
    const AskUnderstanding u{u"预算"_s, {u"budget"_s}, std::nullopt, std::nullopt, std::nullopt, false};
    const QStringList query = AskAll::queryTokens(u, u"预算"_s);
    EXPECT_EQ(query.count(u"预算"_s), 2);  // the restated and the typed question both count
    const std::vector<int> ranking = AskAll::keywordRanking(docs.docs, query);
    // All 240 docs contain the query words, so 100 is the cap of the keyword list.
    EXPECT_EQ(ranking.size(), 100u);
    // Counted once, the next question ranks from the kept counts, with the same result.
    const AskAll::KeywordResult cold = AskAll::keywordRanking(docs, query);
    EXPECT_EQ(cold.ranking, ranking);
    EXPECT_EQ(cold.counted.size(), 12);
    // Kept counts hold for a recording just as long as its fingerprint does. This change voids
    // those of r03 and leaves the other eleven in use.
    cache[u"r03"_s].fingerprint = u"changed"_s;
    const AskAll::Docs warm = AskAll::docs(indexed, all, cache, cold.counted);
    // A doc whose recording has valid counts carries no text, since its words need no second
    // count. The steps below therefore go on with the docs of the first call.
    EXPECT_TRUE(warm.docs[0].text.isEmpty());
    const AskAll::KeywordResult again = AskAll::keywordRanking(warm, query);
    EXPECT_EQ(again.ranking, ranking);
    EXPECT_EQ(again.counted.keys(), QStringList{u"r03"_s});  // only the changed one is counted again
    for (const int limit : {AskAll::smallSelection, AskAll::largeSelection}) {
        // Fusing a list with itself doubles each score and keeps the order, so the two caps decide
        // what is selected.
        const auto selection = AskAll::select(AskRank::fuse({ranking, ranking}, int(docs.docs.size())), docs.docs, limit);
        QHash<QString, int> per;
        for (const int d : selection)
            ++per[docs.docs[size_t(d)].recording];
        EXPECT_LE(int(selection.size()), limit);
        for (const int n : per)
            EXPECT_LE(n, AskAll::perRecording);
    }
    // The keyword list's 100 docs come from five recordings: six of each are kept.
    EXPECT_EQ(AskAll::select(ranking, docs.docs, AskAll::largeSelection).size(), 30u);
    // Takes the first passage of each recording, then the second of each, and so on. Six from each
    // of twelve recordings would make 72, so the 60 below shows the total limit at work. The small
    // selection is full at 24, after two rounds.
    std::vector<int> roundRobin;
    for (int i = 0; i < 20; ++i)
        for (int r = 0; r < 12; ++r)
            roundRobin.push_back(r * 20 + i);
    const auto selection = AskAll::select(roundRobin, docs.docs, AskAll::largeSelection);
    EXPECT_EQ(selection.size(), 60u);
    EXPECT_EQ(AskAll::select(roundRobin, docs.docs, AskAll::smallSelection).size(), 24u);
    const auto hits = AskAll::hits(selection, docs.docs, cache);
    ASSERT_EQ(hits.size(), 60u);
    // The passage has more than 300 characters, and a hit keeps the first 240 at most.
    EXPECT_EQ(hits[0].text.size(), 240);
    QHash<QString, SessionMeta> metas;
    for (const auto& m : indexed)
        metas.insert(m.id, m);
    // Sixty passages give one source for each of the twelve recordings, oldest first although the
    // index runs newest first. This order decides the R numbers.
    const auto sources = AskAll::sources(selection, docs.docs, metas);
    ASSERT_EQ(sources.size(), 12u);
    EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.date < b.date; }));
    // Without a match the ranking is empty, and select throws instead of returning an empty
    // selection.
    EXPECT_THROW(AskAll::select(AskAll::keywordRanking(docs.docs, {u"nothing"_s}), docs.docs, 24), AskAllError);
}
