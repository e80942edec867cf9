#include "mcp/Fixture.h"
#include "mcp/Passages.h"
#include "mcp/LibraryIndex.h"
#include "mcp/Tools.h"
#include "search/BM25.h"
#include "search/TermCounts.h"

#include <QDirIterator>
#include <QtEndian>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <random>
#include <tuple>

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

// Every readable file, read afresh, newest first.
std::vector<AIReadFile> readAfresh(const Library& library)
{
    std::vector<AIReadFile> out;
    for (const Library::Listed& entry : library.list())
        if (std::optional<AIReadFile> f = Library::read(entry.path))
            out.push_back(std::move(*f));
    Library::sortNewestFirst(out, [](const AIReadFile& f) { return f.createdAt; });
    return out;
}

// The same ranking made the plain way: every file read, cut and counted afresh.
QStringList expected(const Library& library, const QString& query, int limit)
{
    struct Doc {
        QString id;
        QString at;
    };
    std::vector<Doc> docs;
    QStringList texts;
    for (const AIReadFile& f : readAfresh(library)) {
        for (const Passage& p : Passages::make(f)) {
            docs.push_back({f.id, Tools::clock(p.start)});
            texts.append(f.title + u' ' + p.text);
        }
        if (f.notes && !f.notes->isEmpty()) {
            docs.push_back({f.id, u"notes"_s});
            texts.append(f.title + u' ' + *f.notes);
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

class LibraryIndexTest : public ::testing::Test {
protected:
    LibraryIndexTest() { Fixture::writeMarker(dir.path()); }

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

TEST_F(LibraryIndexTest, RanksAsTheFilesReadAfreshWhereverTheDocumentsAre)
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
    tools->index->settle();
    ASSERT_TRUE(tools->index->stored());
    EXPECT_EQ(tools->index->stored()->recordCount(), 24u);
    for (const QString& q : queries)
        EXPECT_EQ(hits(search(*tools, q)), expected(plain, q, 20)) << q.toStdString();
    auto fresh = start();
    for (const QString& q : queries)
        EXPECT_EQ(hits(search(*fresh, q, 8)), expected(plain, q, 8)) << q.toStdString();

    // Read again with almost nothing held in memory: each recording goes to a file of
    // parts, used as it is until the index file is written from them all.
    QFile::remove(fresh->index->path());
    auto parts = start();
    parts->index->setHeldBudget(1);
    EXPECT_EQ(hits(search(*parts, u"budget"_s)), expected(plain, u"budget"_s, 20));
    EXPECT_EQ(parts->index->partFiles(), 24u);
    for (const QString& q : queries)
        EXPECT_EQ(hits(search(*parts, q)), expected(plain, q, 20)) << q.toStdString();
    parts->index->settle();
    EXPECT_EQ(parts->index->partFiles(), 0u);
    ASSERT_TRUE(parts->index->stored());
    EXPECT_EQ(parts->index->stored()->recordCount(), 24u);
    EXPECT_EQ(hits(search(*parts, u"budget"_s)), expected(plain, u"budget"_s, 20));
    EXPECT_EQ(QDir(QFileInfo(parts->index->path()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(parts->index->path()).fileName()});
}

TEST_F(LibraryIndexTest, AnUnchangedFileIsNotReadAgainAndAChangedOneIs)
{
    seed(dir.path(), 6);
    const QString one = dir.path() + u"/Sessions/rec-1/ai-read.json"_s;
    const QStringList before = hits(search(*start(), u"budget"_s));
    ASSERT_FALSE(before.isEmpty());

    // Unchanged: a fresh server reads no file and finds the same.
    auto tools = start();
    EXPECT_EQ(hits(search(*tools, u"budget"_s)), before);
    EXPECT_EQ(tools->index->filesRead(), 0);

    // A rewrite the app makes (a new file put in place): read again, here and in a fresh server.
    AIReadFile changed = Fixture::recording(u"rec-1"_s, u"Renamed"_s, utc(2025, 3, 9),
                                            {{0, 5, std::nullopt, u"zebra crossing budget budget budget"_s}});
    QFile::remove(one);
    Fixture::write(dir.path(), changed);
    Library plain(dir.path());
    EXPECT_EQ(hits(search(*tools, u"zebra"_s)), (QStringList{u"rec-1@0:00"_s}));
    EXPECT_EQ(hits(search(*tools, u"budget"_s)), expected(plain, u"budget"_s, 20));
    tools->index->settle();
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
    tools->index->settle();
    EXPECT_EQ(tools->index->stored()->recordCount(), 5u);  // the broken one is kept as refused
}

// Every tool sees a rewritten file at once, in a running server and in a fresh one, by
// one rule: also when the rewrite keeps the modification time, and even the size and inode.
TEST_F(LibraryIndexTest, EveryToolSeesARewriteAtOnce)
{
    using Rewrite = std::function<void(const QString& path, const QByteArray& bytes)>;
    const auto keepTime = [](const QString& path, const std::function<void()>& rewrite) {
        const auto time = std::filesystem::last_write_time(QFile::encodeName(path).toStdString());
        rewrite();
        std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), time);
    };
    const std::vector<std::tuple<const char*, QString, Rewrite>> cases = {
        {"the same time, another size", u"New title, longer"_s,
         [&](const QString& path, const QByteArray& bytes) { keepTime(path, [&] { writeFile(path, bytes); }); }},
        {"the same time, size and inode", u"Ned title"_s,
         [&](const QString& path, const QByteArray& bytes) {
             Fixture::passChangeTime(path);
             keepTime(path, [&] {
                 QFile f(path);
                 ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                 ASSERT_EQ(f.write(bytes), f.size());
             });
         }},
    };
    const auto file = [](const QString& title, const QString& said) {
        AIReadFile f = Fixture::recording(u"rec"_s, title, utc(2025, 3, 1), {{0, 5, std::nullopt, said}});
        f.notes = said;
        return f;
    };
    const QString path = dir.path() + u"/Sessions/rec/ai-read.json"_s;
    for (const auto& [what, title, rewrite] : cases) {
        Fixture::write(dir.path(), file(u"Old title"_s, u"an ibex appeared"_s));
        auto tools = start();
        const auto seen = [&](const Tools& t, const QString& shown, const QString& said, const QString& gone) {
            EXPECT_TRUE(t.call(u"list_recordings"_s, {}).text.contains(u'"' + shown + u'"')) << what;
            for (const QString& tool : {u"get_transcript"_s, u"get_notes"_s}) {
                const QString text = t.call(tool, QJsonObject{{u"id"_s, u"rec"_s}}).text;
                EXPECT_TRUE(text.contains(said) && text.contains(u'"' + shown + u'"')) << what << ' ' << text.toStdString();
            }
            EXPECT_TRUE(search(t, said).text.startsWith(u"1. \""_s + shown + u'"')) << what;
            EXPECT_TRUE(hits(search(t, gone)).isEmpty()) << what;
        };
        seen(*tools, u"Old title"_s, u"an ibex appeared"_s, u"zebra"_s);
        const QByteArray bytes = AIReadCoding::encode(file(title, u"a zebra appeared"_s));
        ASSERT_EQ(bytes.size() == QFileInfo(path).size(), title == u"Ned title"_s) << what;
        rewrite(path, bytes);
        seen(*tools, title, u"a zebra appeared"_s, u"ibex"_s);
        tools.reset();
        seen(*start(), title, u"a zebra appeared"_s, u"ibex"_s);
    }
}

TEST_F(LibraryIndexTest, ADamagedIndexIsMadeAgainAndTheLibraryIsNeverWritten)
{
    seed(dir.path(), 4);
    auto tools = start();
    const QStringList before = hits(search(*tools, u"pricing"_s));
    tools->index->settle();
    const QString path = tools->index->path();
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

// One byte changed in the stored index, in a transcript's text, in a token of the
// search's table, or in every transcript that says a word: a fresh server never answers
// from it, but quotes the library's own words, and writes the index again without the fault.
TEST_F(LibraryIndexTest, AChangedByteOfTheIndexIsNeverServed)
{
    seed(dir.path(), 12);
    Fixture::write(dir.path(), Fixture::recording(u"ibex"_s, u"Field notes"_s, utc(2025, 3, 8),
                                                  {{0, 5, std::nullopt, u"then an ibex appeared on the ridge"_s}}));
    QByteArray key(8, '\0');
    qToLittleEndian(TermCounts::key(u"ibex"_s), key.data());
    struct Case {
        const char* what;
        QByteArray found;
        bool everywhere;
    };
    for (const Case& c : {Case{"a transcript's text", "an ibex appeared", false}, Case{"a token", key, false},
                          Case{"every transcript that says a word", "budget", true}}) {
        QFile::remove(start()->index->path());
        const QString path = [&] {
            auto tools = start();
            EXPECT_TRUE(search(*tools, u"ibex"_s).text.contains(u"an ibex appeared"_s)) << c.what;
            tools->index->settle();
            return tools->index->path();
        }();
        QByteArray bytes = readFile(path);
        QByteArray damaged = c.found;
        damaged[4] = char(damaged[4] ^ 0x01);  // "ibex" becomes "icex", "budget" "budgdt"
        int changed = 0;
        for (qsizetype at = bytes.indexOf(c.found); at >= 0; at = bytes.indexOf(c.found, at + 1)) {
            bytes[at + 4] = damaged[4];
            ++changed;
        }
        ASSERT_TRUE(c.everywhere ? changed > 8 : changed == 1) << c.what << ": " << changed;
        writeFile(path, bytes);

        auto tools = start();
        const QString hit = search(*tools, u"ibex"_s).text;
        EXPECT_TRUE(hit.startsWith(u"1. \"Field notes\""_s) && hit.contains(u"then an ibex appeared on the ridge"_s))
            << c.what << ": " << hit.toStdString();
        const QString transcript = tools->call(u"get_transcript"_s, QJsonObject{{u"id"_s, u"ibex"_s}}).text;
        EXPECT_TRUE(transcript.endsWith(u"] then an ibex appeared on the ridge"_s)) << c.what << ": " << transcript.toStdString();
        EXPECT_TRUE(hits(search(*tools, u"icex"_s)).isEmpty()) << c.what;
        EXPECT_EQ(hits(search(*tools, u"budget"_s)), expected(Library(dir.path()), u"budget"_s, 20)) << c.what;
        tools->index->settle();
        EXPECT_EQ(readFile(path).indexOf(damaged), -1) << c.what;
        auto mended = start();
        EXPECT_TRUE(search(*mended, u"ibex"_s).text.contains(u"then an ibex appeared on the ridge"_s)) << c.what;
        EXPECT_EQ(mended->index->filesRead(), 0) << c.what;
    }
}

// A file too large to read is left out unread, and every reply that would show it says so.
TEST_F(LibraryIndexTest, AFileTooLargeIsLeftOutAndSaidSo)
{
    seed(dir.path(), 3);
    const QString huge = dir.path() + u"/Sessions/2025-03-09_090000/ai-read.json"_s;
    writeFile(huge, {});
    ASSERT_TRUE(QFile::resize(huge, 188'000'000));  // sparse: nothing to write, nothing read
    auto tools = start();
    const QString leftOut = u"Left out: the ai-read.json of 2025-03-09_090000 (188 MB) is larger than the 8 MB the tool "
                            "server reads."_s;
    const QStringList listed = tools->call(u"list_recordings"_s, {}).text.split(u'\n');
    EXPECT_EQ(listed[1], u"3 recordings match; showing 1\u20133."_s);
    EXPECT_EQ(listed.last(), leftOut);
    for (const QString& query : {u"budget"_s, u"nothingsaysthis"_s})
        EXPECT_TRUE(search(*tools, query).text.endsWith(u'\n' + leftOut)) << query.toStdString();
    for (const QString& tool : {u"get_transcript"_s, u"get_notes"_s, u"open_in_orlatch"_s})
        EXPECT_EQ(tools->call(tool, QJsonObject{{u"id"_s, u"2025-03-09_090000"_s}}),
                  (Tools::Reply{u"The ai-read.json of 2025-03-09_090000 (188 MB) is larger than the 8 MB the tool server "
                                "reads."_s,
                                true}))
            << tool.toStdString();
    EXPECT_EQ(tools->index->filesRead(), 3);
    // Once it is small enough, it is read like any other.
    Fixture::write(dir.path(), Fixture::recording(u"2025-03-09_090000"_s, u"Shorter now"_s, utc(2025, 3, 9)));
    const QString now = tools->call(u"list_recordings"_s, {}).text;
    EXPECT_TRUE(now.contains(u"\"Shorter now\""_s) && !now.contains(u"Left out"_s)) << now.toStdString();
}
