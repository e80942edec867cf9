#include "mcp/Fixture.h"
#include "mcp/Passages.h"
#include "mcp/SearchCache.h"
#include "mcp/Tools.h"
#include "search/BM25.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <random>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Fixture::utc;

namespace {

// A small library whose recordings share words unevenly: many ties and near ties.
void seed(const QString& root, int count, unsigned salt = 0)
{
    const QStringList words = {u"budget"_s, u"scheduler"_s, u"hiring"_s, u"pricing"_s, u"roadmap"_s, u"调度"_s,
                               u"定价"_s,   u"会议"_s,      u"launch"_s, u"retention"_s};
    std::mt19937 random(7 + salt);
    for (int r = 0; r < count; ++r) {
        std::vector<AIReadParagraph> paragraphs;
        for (int p = 0; p < 40; ++p) {
            QStringList said;
            for (int w = 0; w < 6; ++w)
                said.append(words[random() % words.size()]);
            paragraphs.push_back({p * 10.0, p * 10.0 + 9, r % 3 == 0 ? std::optional(u"Ann"_s) : std::nullopt, said.join(u' ')});
        }
        AIReadFile f = Fixture::recording(u"rec-%1"_s.arg(r), u"Talk %1 %2"_s.arg(r).arg(words[size_t(r) % words.size()]),
                                          utc(2025, 3, 1 + r % 4, 10), paragraphs);  // equal dates too
        if (r % 2)
            f.notes = u"notes about "_s + words[random() % words.size()];
        Fixture::write(root, f);
    }
}

// The hits of a search as (id, passage start or "notes"), in order.
QStringList hits(const Tools::Reply& reply)
{
    static const QRegularExpression head(uR"(^\d+\. ".*" \(id: ([^,]+), .*?(?:\(passage (\S+)–|from its AI notes))"_s);
    QStringList out;
    for (const QString& line : reply.text.split(u'\n')) {
        const auto m = head.match(line);
        if (m.hasMatch())
            out.append(m.captured(1) + u'@' + (m.captured(2).isEmpty() ? u"notes"_s : m.captured(2)));
    }
    return out;
}

// The same ranking made the plain way: every file read, cut and counted afresh.
QStringList expected(Library& library, const QString& query, int limit)
{
    struct Doc {
        QString id;
        QString at;
    };
    std::vector<Doc> docs;
    QStringList texts;
    for (const Library::File& f : library.files()) {
        for (const Passage& p : Passages::make(*f)) {
            docs.push_back({f->id, Tools::clock(p.start)});
            texts.append(f->title + u' ' + p.text);
        }
        if (f->notes && !f->notes->isEmpty()) {
            docs.push_back({f->id, u"notes"_s});
            texts.append(f->title + u' ' + *f->notes);
        }
    }
    const std::vector<double> scores = BM25(texts).scores(query);
    std::vector<size_t> order;
    for (size_t i = 0; i < scores.size(); ++i)
        if (scores[i] > 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });
    QStringList out;
    QHash<QString, int> per;
    for (const size_t i : order) {
        if (out.size() >= limit)
            break;
        if (per[docs[i].id]++ >= 3)
            continue;
        out.append(docs[i].id + u'@' + docs[i].at);
    }
    return out;
}

class SearchCacheTest : public ::testing::Test {
protected:
    SearchCacheTest() { Fixture::writeMarker(dir.path()); }

    std::unique_ptr<Tools> start() const { return std::make_unique<Tools>(std::make_shared<Library>(dir.path())); }
    static Tools::Reply search(const Tools& tools, const QString& query, int limit = 20)
    {
        return tools.call(u"search_recordings"_s, QJsonObject{{u"query"_s, query}, {u"limit"_s, limit}});
    }

    TempHome home;
    QTemporaryDir dir;
};

const QStringList queries = {u"budget"_s, u"scheduler hiring"_s, u"定价 会议"_s, u"Ann roadmap"_s, u"notes"_s,
                             u"talk 3"_s};

}  // namespace

TEST_F(SearchCacheTest, RanksAsTheFilesReadAfreshWhereverTheDocumentsAre)
{
    seed(dir.path(), 24);
    Library plain(dir.path());
    // Read for the first time (held in memory), then from the file written behind the
    // calls, then in a fresh server that finds the file, then with the file written in parts.
    auto tools = start();
    for (const QString& q : queries) {
        ASSERT_GE(expected(plain, q, 20).size(), 10) << q.toStdString();
        EXPECT_EQ(hits(search(*tools, q)), expected(plain, q, 20)) << q.toStdString();
    }
    tools->searchCache->settle();
    ASSERT_TRUE(tools->searchCache->stored());
    EXPECT_EQ(tools->searchCache->stored()->recordCount(), 24u);
    for (const QString& q : queries)
        EXPECT_EQ(hits(search(*tools, q)), expected(plain, q, 20)) << q.toStdString();
    auto fresh = start();
    for (const QString& q : queries)
        EXPECT_EQ(hits(search(*fresh, q, 8)), expected(plain, q, 8)) << q.toStdString();

    // Read again with almost nothing held in memory: each recording goes to a file of
    // parts, used as it is until the index file is written from them all.
    QFile::remove(fresh->searchCache->path());
    auto parts = start();
    parts->searchCache->setHeldBudget(1);
    EXPECT_EQ(hits(search(*parts, u"budget"_s)), expected(plain, u"budget"_s, 20));
    EXPECT_EQ(parts->searchCache->partFiles(), 24u);
    for (const QString& q : queries)
        EXPECT_EQ(hits(search(*parts, q)), expected(plain, q, 20)) << q.toStdString();
    parts->searchCache->settle();
    EXPECT_EQ(parts->searchCache->partFiles(), 0u);
    ASSERT_TRUE(parts->searchCache->stored());
    EXPECT_EQ(parts->searchCache->stored()->recordCount(), 24u);
    EXPECT_EQ(hits(search(*parts, u"budget"_s)), expected(plain, u"budget"_s, 20));
    EXPECT_EQ(QDir(QFileInfo(parts->searchCache->path()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(parts->searchCache->path()).fileName()});
}

TEST_F(SearchCacheTest, AnUnchangedFileIsNotReadAgainAndAChangedOneIs)
{
    seed(dir.path(), 6);
    const QString one = dir.path() + u"/Sessions/rec-1/ai-read.json"_s;
    const QStringList before = hits(search(*start(), u"budget"_s));
    ASSERT_FALSE(before.isEmpty());

    // Same size, inode and time, other bytes: a fresh server keeps what its index holds.
    const auto time = std::filesystem::last_write_time(QFile::encodeName(one).toStdString());
    {
        QFile f(one);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        f.write(QByteArray(size, ' '));
    }
    std::filesystem::last_write_time(QFile::encodeName(one).toStdString(), time);
    auto tools = start();
    EXPECT_EQ(hits(search(*tools, u"budget"_s)), before);

    // A rewrite the app makes (a new file put in place): read again, here and in a fresh server.
    AIReadFile changed = Fixture::recording(u"rec-1"_s, u"Renamed"_s, utc(2025, 3, 9),
                                            {{0, 5, std::nullopt, u"zebra crossing budget budget budget"_s}});
    QFile::remove(one);
    Fixture::write(dir.path(), changed);
    Library plain(dir.path());
    EXPECT_EQ(hits(search(*tools, u"zebra"_s)), (QStringList{u"rec-1@0:00"_s}));
    EXPECT_EQ(hits(search(*tools, u"budget"_s)), expected(plain, u"budget"_s, 20));
    tools->searchCache->settle();
    EXPECT_EQ(hits(search(*start(), u"zebra"_s)), (QStringList{u"rec-1@0:00"_s}));

    // A deleted recording leaves the results, and one that no longer decodes too.
    QDir(dir.path() + u"/Sessions/rec-1"_s).removeRecursively();
    writeFile(dir.path() + u"/Sessions/rec-2/ai-read.json"_s, "{broken");
    {
        const auto r = search(*tools, u"zebra"_s);
        EXPECT_TRUE(hits(r).isEmpty()) << r.text.toStdString();
    }
    EXPECT_EQ(hits(search(*tools, u"budget"_s)), expected(plain, u"budget"_s, 20));
    EXPECT_FALSE(hits(search(*tools, u"budget"_s)).join(u' ').contains(u"rec-2"_s));
    tools->searchCache->settle();
    EXPECT_EQ(tools->searchCache->stored()->recordCount(), 5u);  // the broken one is kept as refused
}

TEST_F(SearchCacheTest, ADamagedIndexIsMadeAgainAndTheLibraryIsNeverWritten)
{
    seed(dir.path(), 4);
    auto tools = start();
    const QStringList before = hits(search(*tools, u"pricing"_s));
    tools->searchCache->settle();
    const QString path = tools->searchCache->path();
    EXPECT_TRUE(path.startsWith(home.path(u".cache/orlatch-mcp/"_s))) << path.toStdString();
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    writeFile(path, "not an index");
    EXPECT_EQ(hits(search(*start(), u"pricing"_s)), before);
    // The library holds only what the app wrote.
    QStringList files;
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.append(QFileInfo(it.next()).fileName());
    files.removeDuplicates();
    files.sort();
    EXPECT_EQ(files, (QStringList{u"ai-access.json"_s, u"ai-read.json"_s}));
}
