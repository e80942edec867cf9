/*
 * Checks that preparing recordings for questions reads again just what changed, and that stored
 * data ranks as plain data does. A preparation takes the sources and a cache and returns new or
 * changed entries, with term counts where it made them; the tests merge the entries with apply()
 * before the next round. writeStore() turns cache and counts into one stored index, from which a
 * preparation with an empty cache can start. Vectors lie in files in the recordings' folders, and
 * those written after the index make their recording be read again.
 */
#include "ask/AskAllRetrieval.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskIndexRefresh.h"
#include "ask/AskRank.h"
#include "ask/AskStore.h"
#include "library/SessionStore.h"
#include "search/SearchIndex.h"
#include "search/Tokens.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The same n gives the same text, which lets a test rewrite a transcript without changing it. For
// n = 2 and i = 1 the words are at (1 + 2) % 7 = 3 and (2 + 3) % 7 = 5, so the segment reads:
// pricing roadmap 第1段.
std::vector<TranscriptSegment> talk(int n, const QString& extra = {})
{
    const QStringList words = {u"预算"_s, u"budget"_s, u"招聘"_s, u"pricing"_s, u"会员"_s, u"roadmap"_s, u"定价"_s};
    std::vector<TranscriptSegment> out;
    for (int i = 0; i < 30; ++i)
        out.push_back({i * 20.0, i * 20.0 + 15, words[(i + n) % words.size()] + u' ' + words[(i * n + 3) % words.size()]
                                                     + u" 第%1段"_s.arg(i) + extra});
    return out;
}

// A small library on disk, with what a preparation is handed for it.
struct Library {
    // Members are initialised in this order, and both store and storePath use home, so home has to
    // stay first.
    TempHome home;
    SessionStore store{home.path(u"data"_s)};
    std::vector<AskIndexRefresh::Source> sources;
    QString storePath = AskStore::path(home.path(u"data"_s));

    // Recording 0 is dated March 1 and each next one a day later, so the sources run from oldest
    // to newest.
    explicit Library(int count)
    {
        for (int r = 0; r < count; ++r) {
            SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s,
                                         QDateTime(QDate(2025, 3, 1 + r), QTime(10, 0), QTimeZone::utc()));
            m.title = u"讲座 %1"_s.arg(r);
            m.state = SessionMeta::State::ready;
            store.save(m);
            store.saveTranscript(talk(r), m.id);
            sources.push_back({m.id, m.title, store.folder(m.id)});
        }
    }
    // Takes the cache as const, so a caller has to pass the result to apply() to keep it. With
    // openStore false the path handed over is empty, and the preparation runs without the stored
    // index.
    AskIndexRefresh::Prepared prepare(const AskCache& cache, std::shared_ptr<const SearchIndex> stored = nullptr,
                                      const std::vector<ReplacementRule>& rules = {}, bool openStore = true,
                                      const QString& partFolder = {}, size_t partDocs = 4000) const
    {
        return AskIndexRefresh::prepare(sources, cache, std::move(stored), openStore ? storePath : QString(), store,
                                        rules, u"search.gguf"_s, partFolder, partDocs);
    }
    // Vectors for a recording in its files, as the vector step writes them.
    static void writeVectors(const AskIndexRefresh::Source& s, const AskCached& entry,
                             const std::vector<std::vector<float>>& rows)
    {
        AskIndexFiles::writeVectors(rows, s.folder);
        // The dimension is taken from the first row, so rows must not be empty. The entry's
        // fingerprint goes into the file with it and ties the rows to that text.
        AskIndexFiles::write({AskIndexFile::currentVersion, entry.fingerprint, entry.passages, u"search.gguf"_s,
                              int(rows.front().size())},
                             s.folder);
    }
    // Entries that p doesn't mention stay as they are, since a preparation returns just the new
    // and changed ones.
    static void apply(AskCache& cache, const AskIndexRefresh::Prepared& p)
    {
        for (auto it = p.entries.cbegin(); it != p.entries.cend(); ++it)
            cache.insert(it.key(), it.value());
    }
    // The stored index written from the cache and the counts a preparation made.
    std::shared_ptr<const SearchIndex> writeStore(const AskCache& cache,
                                                  const QHash<QString, std::vector<TermCounts>>& counts) const
    {
        // An item may point into counts, which must stay unchanged until write() returns. A
        // recording without counts gets a null pointer.
        std::vector<AskStore::Written> list;
        for (const auto& s : sources)
            list.push_back({s.id, s.folder, cache.value(s.id), counts.contains(s.id) ? &counts.find(s.id).value() : nullptr,
                            u"search.gguf"_s});
        EXPECT_TRUE(AskStore::write(storePath, list));
        return AskStore::open(storePath);
    }
};

// A seed stands for its rows: the same call gives the same values again, so a test can rebuild the
// expected rows instead of keeping them.
std::vector<std::vector<float>> randomRows(size_t rows, int dim, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<std::vector<float>> out(rows, std::vector<float>(size_t(dim)));
    for (auto& row : out)
        for (float& v : row)
            v = float(random.generateDouble() - 0.5);
    return out;
}

}  // namespace

TEST(AskStoreTest, APreparationReadsOnlyWhatChangedSinceTheLast)
{
    Library lib(4);
    AskCache cache;
    // The cache is empty and no index has been written yet, so all four recordings are read and
    // store is null.
    const AskIndexRefresh::Prepared first = lib.prepare(cache);
    EXPECT_EQ(first.read, 4);
    EXPECT_FALSE(first.store);
    ASSERT_EQ(first.entries.size(), 4);
    for (const auto& s : lib.sources) {
        // The fingerprint is also found in the recording's folder, and there is one set of term
        // counts for each passage.
        const AskCached e = first.entries.value(s.id);
        EXPECT_FALSE(e.source.isEmpty());
        EXPECT_EQ(AskIndexFiles::read(s.folder)->fingerprint, e.fingerprint);
        EXPECT_EQ(first.counts.value(s.id).size(), e.passages.size());
    }
    Library::apply(cache, first);

    struct Case {
        const char* what;
        std::function<void(Library&)> change;
        std::vector<int> read;  // the recordings read again
        bool newFingerprint;
    };
    // The cases run in this order on one library and one cache, each starting from what the last
    // one left. Rewriting the same words makes the recording be read again, but its fingerprint
    // stays the same. A new title changes the fingerprint although the transcript is untouched.
    const std::vector<Case> cases = {
        {"nothing", [](Library&) {}, {}, false},
        {"a transcript rewritten with other words",
         [](Library& l) { l.store.saveTranscript(talk(1, u" 补充"_s), l.sources[1].id); }, {1}, true},
        {"a transcript rewritten as it was", [](Library& l) { l.store.saveTranscript(talk(2), l.sources[2].id); }, {2},
         false},
        {"a new title", [](Library& l) { l.sources[3].title = u"新标题"_s; }, {3}, true},
    };
    for (const Case& c : cases) {
        c.change(lib);
        const AskIndexRefresh::Prepared p = lib.prepare(cache);
        EXPECT_EQ(p.read, int(c.read.size())) << c.what;
        // The keys of a hash come in no fixed order, so they are sorted before the comparison.
        QStringList changed = p.entries.keys();
        changed.sort();
        QStringList expected;
        for (const int r : c.read)
            expected.append(lib.sources[size_t(r)].id);
        EXPECT_EQ(changed, expected) << c.what;
        // This has to run before apply(), while the cache still holds the old fingerprint.
        for (const int r : c.read)
            EXPECT_EQ(p.entries.value(lib.sources[size_t(r)].id).fingerprint != cache.value(lib.sources[size_t(r)].id).fingerprint,
                      c.newFingerprint)
                << c.what;
        Library::apply(cache, p);
        // Applying the entries settles the change, even in the case where the fingerprint stayed
        // equal; otherwise that recording would be read at each preparation.
        EXPECT_EQ(lib.prepare(cache).read, 0) << c.what << ": then nothing";
    }
    // Other replacement rules change every recording's readable text.
    const std::vector<ReplacementRule> rules = {{{u"预算"_s}, u"预 算"_s}};
    const AskIndexRefresh::Prepared ruled = lib.prepare(cache, nullptr, rules);
    EXPECT_EQ(ruled.read, 4);
    Library::apply(cache, ruled);
    EXPECT_EQ(lib.prepare(cache, nullptr, rules).read, 0);
}

TEST(AskStoreTest, AStartTakesThePassagesCountsAndVectorsFromTheStoredIndex)
{
    Library lib(3);
    AskCache cache;
    const AskIndexRefresh::Prepared first = lib.prepare(cache);
    Library::apply(cache, first);
    // Vectors for one recording.
    const auto& withVectors = lib.sources[1];
    const std::vector<std::vector<float>> rows = randomRows(cache.value(withVectors.id).passages.size(), 16, 5);
    Library::writeVectors(withVectors, cache.value(withVectors.id), rows);
    // The rows are in the files already and now go into the cache too, so the index is written
    // from an entry that agrees with its folder.
    cache[withVectors.id].vectors = AskVectors(rows);
    const auto stored = lib.writeStore(cache, first.counts);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->recordCount(), 3u);

    // A fresh start: nothing read, every entry from the stored index, as the files give it.
    const AskIndexRefresh::Prepared again = lib.prepare({});
    EXPECT_EQ(again.read, 0);
    ASSERT_TRUE(again.store);
    ASSERT_EQ(again.entries.size(), 3);
    // Nothing was counted afresh, so no counts are returned.
    EXPECT_TRUE(again.counts.isEmpty());
    for (const auto& s : lib.sources) {
        const AskCached e = again.entries.value(s.id);
        // A set index() marks passages that are served from the stored index. The comparison after
        // it shows that they equal the ones held in memory.
        EXPECT_TRUE(e.passages.index()) << s.id.toStdString();
        EXPECT_EQ(e, cache.value(s.id)) << s.id.toStdString();
    }
    ASSERT_TRUE(again.entries.value(withVectors.id).vectors);
    EXPECT_TRUE(again.entries.value(withVectors.id).vectors->mapped());
    EXPECT_EQ(*again.entries.value(withVectors.id).vectors, rows);

    // What changed since the index was written is read again: a transcript, a vectors file.
    lib.store.saveTranscript(talk(0, u" 又改"_s), lib.sources[0].id);
    // The text is as it was, so the changed vectors file alone has to cause this reading.
    AskIndexFiles::writeVectors(randomRows(rows.size(), 16, 6), withVectors.folder);
    const AskIndexRefresh::Prepared later = lib.prepare({});
    // Recordings 0 and 1 are read, while recording 2 still comes from the index.
    EXPECT_EQ(later.read, 2);
    EXPECT_TRUE(later.entries.value(lib.sources[2].id).passages.index());
    EXPECT_EQ(*later.entries.value(withVectors.id).vectors, randomRows(rows.size(), 16, 6));
    // Vectors made after the index was written (by a run that ended before writing it
    // again) are taken from the recording's files, not missed.
    const auto& vectorsLater = lib.sources[2];
    const std::vector<std::vector<float>> laterRows = randomRows(cache.value(vectorsLater.id).passages.size(), 16, 7);
    Library::writeVectors(vectorsLater, cache.value(vectorsLater.id), laterRows);
    const AskIndexRefresh::Prepared withLater = lib.prepare({});
    // The index hasn't been written again, so the two earlier changes count once more: 2 + 1 = 3.
    EXPECT_EQ(withLater.read, 3);
    ASSERT_TRUE(withLater.entries.value(vectorsLater.id).vectors);
    EXPECT_EQ(*withLater.entries.value(vectorsLater.id).vectors, laterRows);

    // A damaged file is as good as none.
    QFile f(lib.storePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an index");
    f.close();
    // An unusable index doesn't stop the preparation; all three recordings are read from their own
    // files.
    EXPECT_EQ(lib.prepare({}).read, 3);
}

// Passages and counts from the stored index, vectors mapped from their files: the same
// rankings as the plain way (every text counted afresh, every cosine worked out alone).
TEST(AskStoreTest, StoredAndMappedRankAsThePlainWay)
{
    Library lib(8);
    AskCache held;
    const AskIndexRefresh::Prepared first = lib.prepare(held);
    Library::apply(held, first);
    std::vector<std::vector<float>> all;  // in the sources' order
    QHash<QString, std::vector<std::vector<float>>> rowsOf;
    for (size_t r = 0; r < lib.sources.size(); ++r) {
        const auto& s = lib.sources[r];
        std::vector<std::vector<float>> rows = randomRows(held.value(s.id).passages.size(), 24, quint32(r));
        // Recording 3 gets copies of the first row of recording 0, so its passages tie with each
        // other and with that one. Equal cosines must come out in the same order each way.
        if (r == 3)
            rows = all.empty() ? rows : std::vector<std::vector<float>>(rows.size(), all.front());  // exact ties
        Library::writeVectors(s, held.value(s.id), rows);
        held[s.id].vectors = AskVectors(rows);
        all.insert(all.end(), rows.begin(), rows.end());
        rowsOf.insert(s.id, rows);
    }
    lib.writeStore(held, first.counts);
    const AskIndexRefresh::Prepared fresh = lib.prepare({});
    ASSERT_EQ(fresh.read, 0);
    AskCache stored;
    Library::apply(stored, fresh);

    std::vector<SessionMeta> indexed;
    QSet<QString> ids;
    // Walked backwards to put the newest recording first. A ranking holds positions in the docs,
    // so the cosines further down are gathered in this same order.
    for (auto it = lib.sources.rbegin(); it != lib.sources.rend(); ++it) {
        SessionMeta m;
        m.id = it->id;
        m.title = it->title;
        indexed.push_back(m);
        ids.insert(m.id);
    }
    AskAll::CountCache counted;
    // Each set of counts goes with the fingerprint of the text it was made from.
    for (auto it = first.counts.cbegin(); it != first.counts.cend(); ++it)
        counted.insert(it.key(), std::make_shared<const AskAll::DocCounts>(
                                     AskAll::DocCounts{held.value(it.key()).fingerprint, it.value()}));
    const AskAll::Docs plain = AskAll::docs(indexed, ids, held);  // texts, counted afresh
    const AskAll::Docs withCounts = AskAll::docs(indexed, ids, held, counted);
    const AskAll::Docs fromStore = AskAll::docs(indexed, ids, stored);
    ASSERT_EQ(fromStore.docs.size(), plain.docs.size());
    // Docs from the stored index carry no text, so their ranking has to work from stored counts.
    EXPECT_TRUE(fromStore.docs.front().text.isEmpty());

    // Read afresh into parts of a few recordings each (a start without the stored index):
    // each file unlinked once mapped, nothing counted held; a stored index written from
    // the parts serves the next start whole.
    const QString partFolder = lib.home.path(u"parts"_s);
    // No path to the stored index is given, and partDocs is 20 instead of 4000, which spreads the
    // eight recordings over several parts.
    const AskIndexRefresh::Prepared parted = lib.prepare({}, nullptr, {}, false, partFolder, 20);
    EXPECT_EQ(parted.read, 8);
    EXPECT_TRUE(parted.counts.isEmpty());
    EXPECT_TRUE(QDir(partFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    AskCache fromParts;
    Library::apply(fromParts, parted);
    // Recordings in one part share an index object, so the number of distinct pointers is the
    // number of parts. A null among them would mean a recording whose passages aren't in any part.
    QSet<const SearchIndex*> parts;
    for (const auto& s : lib.sources) {
        EXPECT_EQ(fromParts.value(s.id), held.value(s.id)) << s.id.toStdString();
        parts.insert(fromParts.value(s.id).passages.index().get());
    }
    EXPECT_FALSE(parts.contains(nullptr));
    EXPECT_GT(parts.size(), 2);
    const AskAll::Docs partDocs = AskAll::docs(indexed, ids, fromParts);
    // The questions mix languages, repeat a word, name a segment number and use a word that is in
    // no transcript.
    for (const QString& question : {u"预算 budget"_s, u"招聘 pricing 预算 预算"_s, u"会员 第3段"_s, u"nothing"_s}) {
        const QStringList query = Tokens::tokens(question);
        // The ranking over plain texts is the reference for the three others.
        const std::vector<int> expected = AskAll::keywordRanking(plain.docs, query);
        EXPECT_EQ(AskAll::keywordRanking(withCounts, query).ranking, expected) << question.toStdString();
        EXPECT_EQ(AskAll::keywordRanking(fromStore, query).ranking, expected) << question.toStdString();
        EXPECT_EQ(AskAll::keywordRanking(partDocs, query).ranking, expected) << question.toStdString();
    }
    // No counts are handed over, so the term counts have to come from the parts, which are still
    // mapped although their files are gone from the folder.
    lib.writeStore(fromParts, {});
    const AskIndexRefresh::Prepared afterParts = lib.prepare({});
    EXPECT_EQ(afterParts.read, 0);
    for (const auto& s : lib.sources)
        EXPECT_EQ(afterParts.entries.value(s.id), held.value(s.id)) << s.id.toStdString();
    for (const quint32 seed : {11u, 12u}) {
        const std::vector<float> q = randomRows(1, 24, seed).front();
        std::vector<double> cosines;  // in the docs' order: newest recording first
        for (const SessionMeta& m : indexed)
            for (const auto& row : rowsOf.value(m.id))
                cosines.push_back(AskRank::cosine(q, row));
        std::vector<int> expected = AskRank::ranked(cosines);
        // vectorRanking() gives at most rankingLength places, so the full reference order is cut
        // to that length.
        expected.resize(std::min<size_t>(expected.size(), AskAll::rankingLength));
        EXPECT_EQ(AskAll::vectorRanking(q, plain), expected);
        EXPECT_EQ(AskAll::vectorRanking(q, fromStore), expected);
        // Each cosine to the last bit, held or mapped, eight rows at a time or one.
        std::vector<double> got(all.size());
        AskVectors(all).cosines(q, got, 0);
        // Compared without a tolerance, as a difference in the last bit could swap two close
        // passages and change a ranking.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(got[i], double(AskRank::cosine(q, all[i]))) << i;
        // These rows come from the mapped file, while the reference is worked out from the copy in
        // memory.
        const AskVectors& mapped = *stored.value(lib.sources[5].id).vectors;
        ASSERT_TRUE(mapped.mapped());
        std::vector<double> one(mapped.size());
        mapped.cosines(q, one, 0);
        for (size_t i = 0; i < mapped.size(); ++i)
            EXPECT_EQ(one[i], double(AskRank::cosine(q, rowsOf.value(lib.sources[5].id)[i]))) << i;
    }
}
