#include "search/BM25.h"
#include "search/IndexCorpus.h"
#include "search/Passages.h"
#include "search/SearchIndex.h"
#include "search/TermCounts.h"
#include "search/Tokens.h"

#include "support/TempHome.h"
#include "support/Testing.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(Tokens, Table)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {u"Don't stop the music, Mr. O'Brien"_s, {u"don"_s, u"t"_s, u"stop"_s, u"music"_s, u"mr"_s, u"o"_s, u"brien"_s}},
        {u"Café 2024"_s, {u"cafe"_s, u"2024"_s}},
        {u"Cafe\u0301 MP3"_s, {u"cafe"_s, u"mp3"_s}},  // a decomposed accent stays with its letter
        {u"ÅNGSTRÖM，讲者"_s, {u"angstrom"_s, u"讲者"_s}},
        {u"会议室"_s, {u"会议"_s, u"议室"_s}},
        {u"大语言模型"_s, {u"大语"_s, u"语言"_s, u"言模"_s, u"模型"_s}},
        {u"我"_s, {u"我"_s}},
        {u"AI模型"_s, {u"ai"_s, u"模型"_s}},
        {u"iPhone很好用"_s, {u"iphone"_s, u"很好"_s, u"好用"_s}},
        {u"2024年"_s, {u"2024"_s, u"年"_s}},
        {u"東京。大阪"_s, {u"東京"_s, u"大阪"_s}},
        {u"カメラ"_s, {u"カメ"_s, u"メラ"_s}},
        {u"회의록"_s, {u"회의"_s, u"의록"_s}},
        {u"3.5 e-mail"_s, {u"3"_s, u"5"_s, u"e"_s, u"mail"_s}},
        {u"The cost of AI in 2024"_s, {u"cost"_s, u"ai"_s, u"2024"_s}},
        {u"What is it, and how?"_s, {}},
        {u"a I the of"_s, {}},
    };
    for (const auto& [text, tokens] : cases)
        EXPECT_EQ(Tokens::tokens(text), tokens) << text.toStdString();
    for (const char32_t c : {U'\u1100', U'\u3040', U'\u30FF', U'\u3130', U'\u3400', U'\u4E00', U'\u9FFF', U'\uAC00',
                             U'\uF900', char32_t(0x20000), char32_t(0x2FA1F)})
        EXPECT_TRUE(Tokens::isCJK(c)) << int(c);
    for (const char32_t c : {U'a', U'\u3000', U'\u3002', U'\uFF01', U'\u303F', char32_t(0x2FA20)})
        EXPECT_FALSE(Tokens::isCJK(c)) << int(c);
}

TEST(Passages, Size)
{
    const std::vector<std::pair<QString, int>> cases = {
        {u"Hello, world"_s, 4}, {u"e-mail"_s, 4},  {u"会议室"_s, 3},          {u"AI模型"_s, 4},
        {u""_s, 0},             {u"abc123def"_s, 2}, {u"hello world 你好"_s, 6}, {u"中文abc中"_s, 5},
        {u"\U00020000x"_s, 3},  // a supplementary ideograph is one code point, not two halves
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(Passages::size(text), size) << text.toStdString();
}

namespace {

struct Paragraph {
    double start;
    double end;
    QString text;
    std::optional<QString> speaker = std::nullopt;
};

std::vector<TextPassage> cut(const std::vector<Paragraph>& paragraphs)
{
    Passages::Cutter cutter;
    for (const Paragraph& p : paragraphs)
        cutter.add(p.start, p.end, p.text, p.speaker);
    return cutter.finish();
}

QString words(int n)
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w.append(u"w"_s + QString::number(i));
    return w.join(u' ');
}

}  // namespace

TEST(Passages, CutAtSixtySecondsOrFourHundredUnits)
{
    // 61 − 0 ≥ 60 after the third paragraph; blank ones neither open nor extend.
    EXPECT_EQ(cut({{0, 30, u" a "_s}, {5, 70, u"  \n"_s}, {30, 59, u"b"_s}, {59, 61, u"c"_s}, {61, 62, u"d"_s}}),
              (std::vector<TextPassage>{{0, 61, {{0, u"a"_s}, {30, u"b"_s}, {59, u"c"_s}}}, {61, 62, {{61, u"d"_s}}}}));
    EXPECT_EQ(cut({{0, 60, u"a"_s}, {60, 61, u"b"_s}}).size(), 2u);  // exactly 60 s closes
    EXPECT_EQ(cut({{100, 190, u"long"_s}, {190, 191, u"next"_s}}).size(), 2u);

    // 199 words are 398 units and 399 CJK characters 399: both stay open; reaching 400 closes.
    EXPECT_EQ(cut({{0, 1, words(199)}, {1, 2, u"x"_s}, {2, 3, u"y"_s}}).front().lines.size(), 2u);
    const auto heavy = cut({{0, 1, QString(399, QChar(0x4E00))}, {1, 2, u"好"_s}, {2, 3, u"再"_s}});
    ASSERT_EQ(heavy.size(), 2u);
    EXPECT_EQ(heavy[0].lines.size(), 2u);
    EXPECT_EQ(heavy[1].text(), u"再"_s);

    EXPECT_TRUE(cut({{0, 1, u"  \n"_s}}).empty());
    EXPECT_TRUE(cut({}).empty());
}

TEST(Passages, SpeakerPrefixes)
{
    const auto a = std::optional<QString>(u"A"_s);
    const auto b = std::optional<QString>(u"B"_s);
    const auto one = cut({{0, 1, u"one"_s, a}, {1, 2, u"two"_s, a}, {2, 3, u"three"_s, b}, {3, 4, u"four"_s},
                          {4, 5, u"five"_s, b}, {5, 6, u" "_s, b}, {6, 7, u"six"_s, b}, {7, 8, u"seven"_s, u""_s}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text(), u"A: one two B: three four B: five six : seven"_s);
    EXPECT_EQ(one[0].lines[5], (PassageLine{6, u"six"_s}));

    // A passage that follows a closed one opens with the name again.
    const auto again = cut({{0, 70, u"one"_s, a}, {70, 71, u"two"_s, a}});
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].text(), u"A: two"_s);
}

TEST(BM25, Scores)
{
    const BM25 two({u"apple banana"_s, u"apple"_s});
    EXPECT_DOUBLE_EQ(two.average(), 1.5);
    auto banana = two.scores(u"banana"_s);
    EXPECT_NEAR(banana[0], 0.60997, 1e-5);
    EXPECT_EQ(banana[1], 0);
    auto apple = two.scores(u"apple Apple"_s);  // a repeated word counts once
    EXPECT_NEAR(apple[0], 0.16044, 1e-5);
    EXPECT_NEAR(apple[1], 0.21111, 1e-5);
    EXPECT_EQ(two.scores(u"the of"_s), (std::vector<double>{0, 0}));
    // Weighed by its repeats instead, the word counts twice.
    const auto weighed = two.scores({u"apple"_s, u"apple"_s}, BM25::Repeats::weighed);
    EXPECT_NEAR(weighed[0], 2 * 0.16044, 1e-5);
    EXPECT_NEAR(weighed[1], 2 * 0.21111, 1e-5);

    const BM25 empty({u"the"_s, u"..."_s});
    EXPECT_EQ(empty.average(), 1.0);
    EXPECT_EQ(empty.scores(u"anything"_s), (std::vector<double>{0, 0}));
    EXPECT_TRUE(BM25(QStringList{}).scores(u"x"_s).empty());

    const TermCounts counts = TermCounts::of(u"cost cost 模型 the"_s);
    EXPECT_EQ(counts.length, 3);
    EXPECT_EQ(counts.count(u"cost"_s), 2);
    EXPECT_EQ(counts.count(u"the"_s), 0);
}

// Keys are stored in index files that later runs read: they are those of this table in
// every process, on every machine.
TEST(TermCounts, KeysAreTheSameInEveryRun)
{
    const struct {
        QString token;
        quint64 key;
    } cases[] = {
        {u""_s, 0x2430f3a0bd547c77ULL},
        {u"a"_s, 0x6d713f19756b6928ULL},
        {u"cost"_s, 0xf399098227b5c3daULL},
        {u"hosbett"_s, 0xe4e52227e70f8921ULL},
        {u"模型"_s, 0xceebcc6b1a3460edULL},
        {u"a longer token than eight units"_s, 0x8dd576adafd9da34ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TermCounts::key(c.token), c.key) << qPrintable(c.token);
}

namespace {

IndexRecord record(const QString& key, const QString& title, const QStringList& texts)
{
    IndexRecord r{key, key.toUtf8() + "-stamp", title.toUtf8(), {}, {}, key.toUtf8() + "-data"};
    double t = 0;
    for (const QString& text : texts) {
        r.passages.push_back({t, t + 50, {{t, text.left(text.size() / 2)}, {t + 20, text.mid(text.size() / 2)}}});
        r.counts.push_back(TermCounts::of(title + u' ' + r.passages.back().text()));
        t += 60;
    }
    return r;
}

}  // namespace

TEST(SearchIndex, StoredScoresAreThoseOfTheDocumentsMadeAfresh)
{
    QTemporaryDir dir;
    const std::vector<IndexRecord> records = {
        record(u"a"_s, u"Pricing talk"_s, {u"会员定价分三档 basic pro"_s, u"pro tier costs more, pro pro"_s}),
        record(u"b"_s, u"周会"_s, {u"招聘需求下周三提交"_s, u"pricing came up once"_s, u"nothing here"_s}),
        record(u"c"_s, u"Café ☕ notes"_s, {u"Ümlaut café and pricing"_s}),
        record(u"d"_s, u"later"_s, {u"pro pricing again 定价"_s, u""_s}),
    };
    const QString path = dir.filePath(u"library.index"_s);
    ASSERT_TRUE(SearchIndex::write(path, nullptr, {}, {&records[0], &records[1], &records[2]}));
    auto first = SearchIndex::open(path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->recordCount(), 3u);
    EXPECT_EQ(first->key(2), u"c"_s);
    EXPECT_EQ(first->stamp(2), "c-stamp");
    EXPECT_EQ(QString::fromUtf8(first->info(2)), u"Café ☕ notes"_s);
    EXPECT_EQ(first->data(2), "c-data");
    EXPECT_EQ(first->passage(first->firstDoc(2)), records[2].passages[0]);
    EXPECT_EQ(first->length(first->firstDoc(1) + 1), records[1].counts[1].length);

    // Keep a and c, drop b, add d: what stays is renumbered behind the kept records.
    ASSERT_TRUE(SearchIndex::write(path, first.get(), [](size_t r) { return r != 1; }, {&records[3]}));
    auto merged = SearchIndex::open(path);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->recordCount(), 3u);
    EXPECT_EQ(merged->key(0), u"a"_s);
    EXPECT_EQ(merged->key(2), u"d"_s);
    EXPECT_EQ(merged->passage(merged->firstDoc(2) + 1), records[3].passages[1]);
    std::vector<std::pair<size_t, int>> found;
    merged->postings(TermCounts::key(u"招聘"_s), [&](size_t doc, int n) { found.emplace_back(doc, n); });
    EXPECT_TRUE(found.empty());  // it was only in b
    merged->postings(TermCounts::key(u"pro"_s), [&](size_t doc, int n) { found.emplace_back(doc, n); });
    EXPECT_EQ(found, (std::vector<std::pair<size_t, int>>{{0, 1}, {1, 3}, {3, 1}}));

    // Two old files into one: the records kept of each, in the files' order, then those handed in.
    const QString otherPath = dir.filePath(u"other.index"_s);
    ASSERT_TRUE(SearchIndex::write(otherPath, nullptr, {}, {&records[1]}));
    auto other = SearchIndex::open(otherPath);
    ASSERT_TRUE(other);
    const QString bothPath = dir.filePath(u"both.index"_s);
    ASSERT_TRUE(SearchIndex::write(bothPath, {{merged.get(), [](size_t r) { return r != 1; }, {}}, {other.get(), {}, {}}},
                                   {&records[2]}));
    auto both = SearchIndex::open(bothPath);
    ASSERT_TRUE(both);
    QStringList keys;
    for (size_t r = 0; r < both->recordCount(); ++r)
        keys.append(both->key(r));
    EXPECT_EQ(keys, (QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s}));
    found.clear();
    both->postings(TermCounts::key(u"pro"_s), [&](size_t doc, int n) { found.emplace_back(doc, n); });
    EXPECT_EQ(found, (std::vector<std::pair<size_t, int>>{{0, 1}, {1, 3}, {2, 1}}));
    found.clear();
    both->postings(TermCounts::key(u"招聘"_s), [&](size_t doc, int n) { found.emplace_back(doc, n); });
    EXPECT_EQ(found, (std::vector<std::pair<size_t, int>>{{4, 1}}));
    EXPECT_EQ(both->passage(both->firstDoc(3)), records[2].passages[0]);

    // A corpus of records stored in two files and one held in memory, in any order, scores as BM25 does.
    IndexCorpus corpus;
    corpus.addStored(*merged, 2);
    corpus.addHeld(records[1]);
    corpus.addStored(*both, 0);
    corpus.addStored(*merged, 1);
    std::vector<const TermCounts*> documents;
    for (const IndexRecord* r : {&records[3], &records[1], &records[0], &records[2]})
        for (const TermCounts& c : r->counts)
            documents.push_back(&c);
    ASSERT_EQ(corpus.size(), documents.size());
    const BM25 fresh(documents);
    for (const auto& query : {QStringList{u"pro"_s, u"pricing"_s, u"pro"_s}, QStringList{u"定价"_s, u"周会"_s},
                              QStringList{u"absent"_s}}) {
        for (const auto repeats : {BM25::Repeats::once, BM25::Repeats::weighed})
            EXPECT_EQ(corpus.scores(query, repeats), fresh.scores(query, repeats)) << query.join(u' ').toStdString();
    }
    EXPECT_EQ(corpus.place(3).part, 1u);
    EXPECT_EQ(corpus.place(3).doc, 1u);
    EXPECT_EQ(corpus.count(1), 3u);
    EXPECT_EQ(corpus.passage(3), records[1].passages[1]);
    EXPECT_EQ(corpus.passage(6), records[0].passages[1]);
    EXPECT_EQ(corpus.passage(7), records[2].passages[0]);
}

TEST(SearchIndex, ADamagedFileDoesNotOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"library.index"_s);
    const IndexRecord r = record(u"a"_s, u"t"_s, {u"some words here"_s});
    ASSERT_TRUE(SearchIndex::write(path, nullptr, {}, {&r}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    QByteArray magic = good;
    magic[0] = 'X';
    QByteArray count = good;
    count[16] = char(0x7f);  // more records than the file holds
    for (const QByteArray& bytes : {good.left(good.size() - 1), good.left(64), QByteArray(), magic, count}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_FALSE(SearchIndex::open(path)) << bytes.size();
    }
    EXPECT_FALSE(SearchIndex::open(dir.filePath(u"missing"_s)));
    // A folder that is not there: false, and the old file stays.
    EXPECT_FALSE(SearchIndex::write(dir.filePath(u"gone/other.index"_s), nullptr, {}, {&r}));
}

namespace {

// Everything an index file gives, each part with whether its check passed.
struct Reading {
    QStringList heads;  // per record: key, stamp, info, documents and total length
    QList<QByteArray> bodies;  // per record: its data and passages, or empty when damaged
    QList<QByteArray> postings;  // per token: its documents and counts, or empty when damaged
    int damagedBodies = 0;
    int damagedPostings = 0;
    bool operator==(const Reading&) const = default;
};

Reading read(const SearchIndex& index, const std::vector<quint64>& tokens)
{
    Reading out;
    for (size_t r = 0; r < index.recordCount(); ++r) {
        out.heads.append(index.key(r) + u'|' + QString::fromUtf8(index.stamp(r)) + u'|' + QString::fromUtf8(index.info(r))
                         + u'|' + QString::number(index.firstDoc(r)) + u'|' + QString::number(index.docCount(r)) + u'|'
                         + QString::number(index.totalLength(r)));
        QByteArray body;
        if (index.intact(r)) {
            body = index.data(r);
            for (size_t d = index.firstDoc(r); d < index.firstDoc(r) + index.docCount(r); ++d) {
                const TextPassage p = index.passage(d);
                body += '|' + QByteArray::number(index.recordOf(d)) + ' ' + QByteArray::number(index.length(d)) + ' '
                        + QByteArray::number(p.start) + ' ' + QByteArray::number(p.end);
                for (const PassageLine& l : p.lines)
                    body += ' ' + QByteArray::number(l.start) + ' ' + l.text.toUtf8();
            }
        } else {
            ++out.damagedBodies;
        }
        out.bodies.append(body);
    }
    for (const quint64 t : tokens) {
        QByteArray list;
        if (!index.postings(t, [&](size_t doc, int n) { list.append(char(doc)).append(char(n)); }))
            ++out.damagedPostings;
        out.postings.append(list);
    }
    return out;
}

}  // namespace

// One byte changed anywhere in an index file either keeps it from opening, or is found
// by the check of the part that holds it before that part is used, or changes nothing
// the index gives (padding). Writing from a file with a damaged record leaves the record
// out; from one with damaged postings, it fails and keeps the old file.
TEST(SearchIndex, EveryChangedByteIsFoundBeforeItIsUsed)
{
    QTemporaryDir dir;
    QStringList words;
    std::vector<quint64> tokens;
    for (int i = 0; i < 260; ++i) {  // two blocks of tokens
        words.append(u"w%1"_s.arg(i));
        tokens.push_back(TermCounts::key(words.back()));
    }
    tokens.push_back(TermCounts::key(u"absent"_s));
    const std::vector<IndexRecord> records = {
        record(u"a"_s, u"an ibex appeared"_s, {words.mid(0, 130).join(u' '), u"调度 scheduler"_s}),
        record(u"b"_s, u"second"_s, {words.mid(130).join(u' ')}),
    };
    const QString path = dir.filePath(u"library.index"_s);
    ASSERT_TRUE(SearchIndex::write(path, nullptr, {}, {&records[0], &records[1]}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    const auto original = SearchIndex::open(path);
    ASSERT_TRUE(original);
    const Reading expected = read(*original, tokens);
    ASSERT_EQ(expected.damagedBodies + expected.damagedPostings, 0);
    ASSERT_EQ(expected.bodies[0].count("ibex"), 0);  // the title is the info; the text is below
    ASSERT_TRUE(expected.bodies[1].contains("w259"));

    // One file changed in place byte by byte (truncating and writing it afresh each time
    // would wait for the disk).
    const QString damagedPath = dir.filePath(u"damaged.index"_s);
    writeFile(damagedPath, good);
    const int fd = ::open(QFile::encodeName(damagedPath).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const auto put = [&](qsizetype at, char byte) { ASSERT_EQ(::pwrite(fd, &byte, 1, off_t(at)), 1); };
    qsizetype bodyByte = -1;
    qsizetype postingsByte = -1;
    int refused = 0, found = 0;
    for (qsizetype at = 0; at < good.size(); ++at) {
        put(at, char(good[at] ^ 0x20));
        const auto index = SearchIndex::open(damagedPath);
        const Reading got = index ? read(*index, tokens) : Reading{};
        put(at, good[at]);
        if (!index) {
            ++refused;
            continue;
        }
        if (got.damagedBodies + got.damagedPostings > 0) {
            EXPECT_TRUE(index->damaged());
            ++found;
            if (got.damagedBodies == 1 && got.damagedPostings == 0 && bodyByte < 0 && got.bodies[1].isEmpty())
                bodyByte = at;
            if (got.damagedBodies == 0 && postingsByte < 0)
                postingsByte = at;
            continue;
        }
        EXPECT_EQ(got, expected) << "byte " << at << " of " << good.size() << " changed what the index gives unseen";
        EXPECT_FALSE(index->damaged());
    }
    ::close(fd);
    EXPECT_GT(refused, 0);
    EXPECT_GT(found, good.size() / 2);  // most of the file is bodies and postings, checked when used
    ASSERT_GE(bodyByte, 0);
    ASSERT_GE(postingsByte, 0);

    // A corpus over damaged postings says so.
    QByteArray bytes = good;
    bytes[postingsByte] = char(bytes[postingsByte] ^ 0x20);
    writeFile(damagedPath, bytes);
    auto damagedPostings = SearchIndex::open(damagedPath);
    ASSERT_TRUE(damagedPostings);
    IndexCorpus corpus;
    corpus.addStored(*damagedPostings, 0);
    corpus.addStored(*damagedPostings, 1);
    QStringList all;
    for (const QString& w : words)
        all.append(w);
    std::vector<const SearchIndex*> damaged;
    corpus.scores(all, BM25::Repeats::once, &damaged);
    EXPECT_EQ(damaged, std::vector<const SearchIndex*>{damagedPostings.get()});
    // Nothing is written from it, and the file in place stays.
    const QString next = dir.filePath(u"next.index"_s);
    ASSERT_TRUE(SearchIndex::write(next, nullptr, {}, {&records[0]}));
    EXPECT_FALSE(SearchIndex::write(next, damagedPostings.get(), {}, {}));
    auto kept = SearchIndex::open(next);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->recordCount(), 1u);

    // A damaged record is left out of a file written from it; the rest is copied whole.
    bytes = good;
    bytes[bodyByte] = char(bytes[bodyByte] ^ 0x20);
    writeFile(damagedPath, bytes);
    auto damagedBody = SearchIndex::open(damagedPath);
    ASSERT_TRUE(damagedBody);
    ASSERT_TRUE(SearchIndex::write(next, damagedBody.get(), {}, {&records[1]}));
    auto mended = SearchIndex::open(next);
    ASSERT_TRUE(mended);
    EXPECT_EQ(read(*mended, tokens), expected);
}
