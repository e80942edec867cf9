/*
 * Checks how transcripts become a searchable index and how a question is ranked against it.
 * Paragraphs are cut into passages, which are stored as JSON with a fingerprint of the transcript,
 * while vectors go into a raw file beside it. For a search, the passages are counted into a
 * corpus, scored, ranked, fused with other rankings and picked under limits. From the scores on, a
 * doc is known by its index in the list, so each step has to use the same list in the same order.
 * Scopes are tested apart from this, as filters over dates and series.
 */
#include "ask/AskIndex.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskRank.h"
#include "ask/AskScope.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

TranscriptParagraph para(double start, double end, const QString& text) { return {start, end, text}; }

}  // namespace

TEST(AskIndexTest, PassagesAreTheSharedCutWithoutSpeakers)
{
    // Texts are trimmed and the blank paragraph leaves no line. The first passage runs from 0 to
    // 60, and the paragraph at 61 opens the next one.
    const auto timed = AskIndex::passages({para(0, 10, u" 一 "_s), para(5, 7, u"  \n"_s), para(20, 60, u"二"_s),
                                           para(61, 62, u"三"_s), para(62, 63, u"四"_s)});
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0], (AskPassage{0, 60, {{0, u"一"_s}, {20, u"二"_s}}}));
    EXPECT_EQ(timed[1], (AskPassage{61, 63, {{61, u"三"_s}, {62, u"四"_s}}}));
    EXPECT_EQ(timed[1].text(), u"三 四"_s);
    EXPECT_TRUE(AskIndex::passages({para(0, 1, u"  "_s)}).empty());
}

TEST(AskIndexTest, FingerprintHashesHundredthsAndTexts)
{
    // Hashes plain bytes, so each check below spells out the exact input: the start in hundredths
    // of a second, a bar, the text and a newline.
    const auto expected = [](const QByteArray& input) {
        return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
    };
    // The start 12.345 counts as 1234, and the end does not enter the hash. The spaces around the
    // text do, although passages trims them.
    EXPECT_EQ(AskIndex::fingerprint({para(12.345, 20, u" 你好 "_s)}), expected("1234| 你好 \n"));
    // The title is added last, in the form of a paragraph that starts at −1 s.
    EXPECT_EQ(AskIndex::fingerprint({para(0, 1, u"a"_s)}, u"Title"_s), expected("0|a\n-100|Title\n"));
    // NaN counts as 0 and a huge start is held at 31,536,000 hundredths, or 315,360 s. Converting
    // such values to an integer without a limit would be undefined in C++.
    EXPECT_EQ(AskIndex::fingerprint({para(NAN, 1, u"a"_s), para(1e12, 1, u"b"_s)}),
              expected("0|a\n31536000|b\n"));
    EXPECT_EQ(AskIndex::fingerprint({}).size(), 64);
    // A new title gives a new fingerprint though the passages stay the same.
    EXPECT_NE(AskIndex::fingerprint({para(0, 1, u"a"_s)}, u"A"_s), AskIndex::fingerprint({para(0, 1, u"a"_s)}, u"B"_s));
}

TEST(AskIndexTest, IndexFileIsCompactJsonInDeclaredOrder)
{
    // With no vector model or dimension set, their keys are left out of the JSON. The slash and
    // the Chinese characters stay unescaped, and 61 is written without decimals.
    AskIndexFile file{2, u"0123456789abcdef01234567"_s, {{1.5, 61, {{1.5, u"一/二"_s}, {30, u"\"q\""_s}}}}, {}, {}};
    EXPECT_EQ(file.encoded(), QByteArray(R"({"version":2,"fingerprint":"0123456789abcdef01234567","passages":)"
                                         R"([{"start":1.5,"end":61,"lines":[{"start":1.5,"text":"一/二"},)"
                                         R"({"start":30,"text":"\"q\""}]}]})"));
    file.vectorModel = u"Qwen3-Embedding-0.6B-Q8_0.gguf"_s;
    file.vectorDim = 3;
    EXPECT_TRUE(file.encoded().endsWith(R"(,"vectorModel":"Qwen3-Embedding-0.6B-Q8_0.gguf","vectorDim":3})"));

    QTemporaryDir dir;
    AskIndexFiles::write(file, dir.path());
    EXPECT_EQ(AskIndexFiles::read(dir.path()), file);

    // Keys in any order and unknown keys are read; other versions and bad files are no index.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {R"({"passages":[],"extra":1,"fingerprint":"x","version":2})", true},
        {R"({"version":1,"fingerprint":"x","passages":[]})", false},
        {R"({"version":3,"fingerprint":"x","passages":[]})", false},
        {R"({"version":2,"passages":[]})", false},
        {R"([])", false},
        {"not json", false},
    };
    // Each case overwrites the same file. A version above the current one is refused just like an
    // older one, and so is a file without its fingerprint.
    for (const auto& [bytes, readable] : cases) {
        QFile f(AskIndexFiles::indexURL(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_EQ(AskIndexFiles::read(dir.path()).has_value(), readable) << bytes.toStdString();
    }
    QDir(dir.path()).remove(u"ask-index.json"_s);
    EXPECT_FALSE(AskIndexFiles::read(dir.path()));
}

TEST(AskIndexTest, VectorsAreRawLittleEndianFloats)
{
    QTemporaryDir dir;
    AskIndexFiles::writeVectors({{1.0f, -2.5f}, {0.1f, 0.0f}}, dir.path());
    QFile f(AskIndexFiles::vectorsURL(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The floats follow each other row by row without a header: 1.0 is 3f800000 and so appears as
    // 0000803f. The shape is not in the file, so the reader has to be given it.
    EXPECT_EQ(f.readAll().toHex(), QByteArray("0000803f000020c0cdcccc3d00000000"));
    f.close();
    const auto back = AskIndexFiles::readVectors(dir.path(), 2, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<std::vector<float>>{{1.0f, -2.5f}, {0.1f, 0.0f}}));
    // The product of the two numbers has to fit the file: 1 × 3 floats need 12 bytes and there are
    // 16. A zero for either is refused as well.
    EXPECT_FALSE(AskIndexFiles::readVectors(dir.path(), 1, 3));  // one float short of 4 × 4 bytes
    EXPECT_FALSE(AskIndexFiles::readVectors(dir.path(), 0, 4));
    EXPECT_FALSE(AskIndexFiles::readVectors(dir.path(), 4, 0));
    // An empty list must leave none of the earlier vectors behind.
    AskIndexFiles::writeVectors({}, dir.path());
    EXPECT_EQ(QFileInfo(AskIndexFiles::vectorsURL(dir.path())).size(), 0);
}

TEST(AskRankTest, BM25WeighsRepeatedQueryTokens)
{
    // The five Chinese characters give four overlapping pairs, which with cost make five tokens.
    // The second doc consists of stop words and has length 0, yet it still counts as a doc, so the
    // average is 8 / 3.
    const AskCorpus corpus = AskIndex::corpus({{u"r1"_s, 0, u"大语言模型 cost"_s},
                                               {u"r1"_s, 1, u"the of in"_s},
                                               {u"r2"_s, 0, u"cost cost ai"_s}});
    EXPECT_EQ(corpus.counts[0].length, 5);
    EXPECT_EQ(corpus.counts[1].length, 0);
    EXPECT_EQ(corpus.counts[2].length, 3);
    EXPECT_DOUBLE_EQ(corpus.average, 8.0 / 3);
    EXPECT_EQ(corpus.documentFrequency(u"cost"_s), 2);
    EXPECT_EQ(corpus.counts[2].count(u"cost"_s), 2);
    EXPECT_DOUBLE_EQ(corpus.idf(u"cost"_s), std::log((3 - 2 + 0.5) / (2 + 0.5) + 1));
    // States BM25 independently of the code under test, with k1 = 1.2 and b = 0.75; the 2.2 is k1
    // + 1. A token that occurs twice in the query weighs double, through it.value().
    const auto score = [&](int d, const QStringList& q) {
        double s = 0;
        QHash<QString, int> qtf;
        for (const QString& t : q)
            ++qtf[t];
        for (auto it = qtf.cbegin(); it != qtf.cend(); ++it) {
            const double tf = corpus.counts[size_t(d)].count(it.key());
            if (tf > 0)
                s += corpus.idf(it.key()) * it.value() * tf * 2.2
                     / (tf + 1.2 * (0.25 + 0.75 * corpus.counts[size_t(d)].length / corpus.average));
        }
        return s;
    };
    const QStringList query{u"cost"_s, u"cost"_s, u"模型"_s};
    const auto scores = AskRank::bm25(query, corpus);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_DOUBLE_EQ(scores[0], score(0, query));
    EXPECT_EQ(scores[1], 0);
    EXPECT_DOUBLE_EQ(scores[2], score(2, query));
    // Worked by hand: idf(cost) = ln 1.6, idf(模型) = ln(8/3); the five-token doc's
    // denominator is 1 + 1.2 × (0.25 + 0.75 × 15/8), the three-token doc's 2 + 1.2 × (0.25 + 0.75 × 9/8).
    EXPECT_NEAR(scores[0], (std::log(1.6) * 2 + std::log(8.0 / 3)) * 2.2 / 2.9875, 1e-12);
    EXPECT_NEAR(scores[2], std::log(1.6) * 2 * 2 * 2.2 / 3.3125, 1e-12);
    EXPECT_NEAR(scores[0], 1.4145, 1e-4);
    EXPECT_NEAR(scores[2], 1.2486, 1e-4);
    EXPECT_GT(scores[0], AskRank::bm25({u"cost"_s, u"模型"_s}, corpus)[0]);  // the repeat counts
    // The doc that scored 0 is left out of the ranking, not put last.
    EXPECT_EQ(AskRank::ranked(scores), (std::vector<int>{0, 2}));
    // Without the repeat the shorter doc of two equal counts of "cost" leads.
    EXPECT_EQ(AskRank::ranked(AskRank::bm25({u"cost"_s}, corpus)), (std::vector<int>{2, 0}));

    const AskCorpus none = AskIndex::corpus({});
    // The average of an empty corpus is 1 and not 0, since document lengths are divided by it.
    EXPECT_EQ(none.average, 1);
    EXPECT_TRUE(none.counts.empty());
    EXPECT_TRUE(AskRank::ranked(AskRank::bm25(query, none)).empty());
}

TEST(AskRankTest, RankedFusedAndPicked)
{
    // Zero, negative and NaN scores are left out, and equal scores keep the lower index first.
    EXPECT_EQ(AskRank::ranked({0.5, 0, 2, 0.5, -1, NAN, 2}), (std::vector<int>{2, 6, 0, 3}));

    // First in both lists: 2/60 beats first in one list; indices at or past count are ignored.
    EXPECT_EQ(AskRank::fuse({{3, 1, 9}, {3, 2}}, 4), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(AskRank::fuse({{1, 0}, {0, 1}}, 2), (std::vector<int>{0, 1}));  // equal scores: lower index first
    EXPECT_TRUE(AskRank::fuse({}, 5).empty());

    std::vector<AskDoc> docs;
    std::vector<int> ranking;
    for (int i = 0; i < 30; ++i) {
        docs.push_back({u"one"_s, i, {}});
        ranking.push_back(i);
    }
    // All thirty docs belong to one recording, so the cap of six ends the pick long before the
    // limit of 24.
    EXPECT_EQ(AskRank::pick(ranking, docs, 6, 24), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    docs.push_back({u"two"_s, 0, {}});
    // Doc 30 is from the second recording. Here the total limit of two decides, and the order of
    // the ranking is kept.
    EXPECT_EQ(AskRank::pick({30, 0, 1, 2}, docs, 6, 2), (std::vector<int>{30, 0}));

    EXPECT_NEAR(AskRank::cosine({1, 2, 3}, {1, 2, 3}), 1.0f, 1e-6);
    // Vectors of different lengths give 0 instead of being compared over a part. A zero vector and
    // empty ones give 0 too, where a plain division would yield NaN.
    EXPECT_EQ(AskRank::cosine(std::vector<float>(1024, 1), std::vector<float>(768, 1)), 0);
    EXPECT_EQ(AskRank::cosine({0, 0}, {1, 1}), 0);
    EXPECT_EQ(AskRank::cosine({}, {}), 0);
    EXPECT_NEAR(AskRank::cosine({1, 0}, {0, 1}), 0, 1e-7);
}

TEST(AskScopeTest, FilterAndDays)
{
    const QDateTime from = QDateTime(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to = from.addDays(2);
    // Item a lies exactly on the lower bound and is admitted, b lies on the upper bound and is
    // not, and c misses by one second. The series of d differs from Course in case alone, which is
    // enough to keep it out.
    const std::vector<AskScope::Item> items = {
        {u"a"_s, from, u"Course"_s},       {u"b"_s, to, u"Course"_s},
        {u"c"_s, from.addSecs(-1), std::nullopt}, {u"d"_s, from.addDays(1), u"course"_s},
        {u"e"_s, from.addDays(1), std::nullopt},
    };
    EXPECT_EQ(AskScope::all().filter(items), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    EXPECT_TRUE(AskScope::all().isAll());
    EXPECT_EQ((AskScope{from, to, {}}).filter(items), (QStringList{u"a"_s, u"d"_s, u"e"_s}));
    EXPECT_EQ((AskScope{{}, {}, u"Course"_s}).filter(items), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_FALSE((AskScope{{}, {}, u"Course"_s}).isAll());
    EXPECT_TRUE((AskScope{{}, {}, u"None"_s}).filter(items).isEmpty());
    EXPECT_TRUE(AskScope::all().filter({}).isEmpty());

    // A range of one day admits the whole day and nothing of the next, in local time.
    const QDate day(2025, 3, 10);
    const AskScope one = AskScope::days(day, day);
    EXPECT_EQ(one.filter({{u"in"_s, day.startOfDay().addSecs(86399), {}}, {u"next"_s, day.addDays(1).startOfDay(), {}}}),
              QStringList{u"in"_s});
    const QDateTime now(QDate(2025, 3, 12), QTime(15, 30));  // a Wednesday afternoon
    // Seven days back from the 12th is the start of the 5th, so the range covers seven full days
    // and today so far. With 0 it is today alone, and the end stays open.
    EXPECT_EQ(AskScope::lastDays(7, now).from, QDate(2025, 3, 5).startOfDay());
    EXPECT_EQ(AskScope::lastDays(0, now).from, QDate(2025, 3, 12).startOfDay());
    EXPECT_FALSE(AskScope::lastDays(0, now).to);
}
