/*
 * Checks how recordings, kept as one folder each under Sessions with an ai-read.json inside, are
 * listed, read and read again after a change. Most tests build a temporary root, ask once so that
 * something is remembered, change the disk, and ask again. Where decoding matters, Reader passes
 * Library::list() to LibraryIndex::recordings() and then to LibraryIndex::file(). The later tests
 * use Library alone for the watched listing and the marker in ai-access.json, and end with the
 * time and web link helpers.
 */
#include "mcp/Library.h"
#include "mcp/LibraryIndex.h"

#include "aitools/AIReadCoding.h"
#include "mcp/AIReadLink.h"
#include "mcp/Fixture.h"
#include "mcp/SafeTime.h"

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <chrono>
#include <tuple>

#include <cstdio>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Fixture::passChangeTime;
using Fixture::utc;

namespace {

// Lets a test put new bytes under an old modification time. Setting that time moves the file's
// change time to the present, so the change time can still tell the two apart.
void setModified(const QString& path, std::filesystem::file_time_type time)
{
    // This overload throws when it fails, so a wrong path ends the test instead of leaving the
    // time unset unnoticed.
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), time);
}

// The recordings as the tools see them: each call lists the folder afresh and asks the index.
struct Reader {
    // The cache has its own temporary directory, so nothing the index stores there can turn up in
    // the root being listed.
    explicit Reader(const QString& root) : library(root), index(root, cache.path()) {}

    QStringList ids()
    {
        QStringList out;
        for (const LibraryIndex::Recording& r : index.recordings(library.list()))
            out.append(r.id);
        return out;
    }
    // Ids are compared exactly, case included. The result is empty when the index leaves the
    // recording out, so a refused file and a missing one look the same here.
    std::optional<AIReadFile> file(const QString& id)
    {
        for (const LibraryIndex::Recording& r : index.recordings(library.list()))
            if (r.id == id)
                return index.file(r);
        return std::nullopt;
    }

    // Must stay declared before index, whose initializer calls cache.path(): members are built in
    // the order of declaration.
    QTemporaryDir cache;
    Library library;
    LibraryIndex index;
};

}  // namespace

// Nine entries end up under Sessions and four are listed: b and a at 12:00, old at 10:00, then v0
// from February. The others are an empty folder, a stray plain file, a newer version, an
// incomplete file and a time written with an offset.
TEST(Library, ListsReadableFilesNewestFirst)
{
    QTemporaryDir dir;
    Reader library(dir.path());
    EXPECT_TRUE(library.ids().empty());  // no Sessions folder
    QDir().mkpath(dir.path() + u"/Sessions/empty"_s);
    EXPECT_TRUE(library.ids().empty());

    Fixture::write(dir.path(), Fixture::recording(u"old"_s, u"Old"_s, utc(2025, 3, 1, 10)));
    Fixture::write(dir.path(), Fixture::recording(u"b"_s, u"B"_s, utc(2025, 3, 1, 12)));
    Fixture::write(dir.path(), Fixture::recording(u"a"_s, u"A"_s, utc(2025, 3, 1, 12)));
    // Version 0 is still accepted, while version 2 below is refused. Dated April, v2 would head
    // the list if it were let in.
    AIReadFile v0 = Fixture::recording(u"v0"_s, u"Zero"_s, utc(2025, 2, 1));
    v0.version = 0;
    Fixture::write(dir.path(), v0);
    AIReadFile v2 = Fixture::recording(u"v2"_s, u"Two"_s, utc(2025, 4, 1));
    v2.version = 2;
    Fixture::write(dir.path(), v2);
    writeFile(dir.path() + u"/Sessions/broken/ai-read.json"_s, "{\"id\":\"broken\"}");
    writeFile(dir.path() + u"/Sessions/plain-file"_s, "x");
    QByteArray offset = AIReadCoding::encode(Fixture::recording(u"offset"_s, u"Offset"_s, utc(2025, 3, 1, 11)));
    // 12:00+01:00 is the same instant as 11:00Z, so only the way it is written can get the file
    // refused. Had the replacement matched nothing, the count below would be five.
    offset.replace("T11:00:00Z", "T12:00:00+01:00");
    writeFile(dir.path() + u"/Sessions/offset/ai-read.json"_s, offset);

    const QStringList listed = library.ids();
    ASSERT_EQ(listed.size(), 4);
    // Equal times keep the folder's listing order.
    const QStringList folderOrder = QDir(dir.path() + u"/Sessions"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The unsorted order depends on the file system, so the expected order of a and b is worked
    // out at run time.
    const bool bFirst = folderOrder.indexOf(u"b"_s) < folderOrder.indexOf(u"a"_s);
    EXPECT_EQ(listed, (QStringList{bFirst ? u"b"_s : u"a"_s, bFirst ? u"a"_s : u"b"_s, u"old"_s, u"v0"_s}));
    ASSERT_TRUE(library.file(u"old"_s));
    EXPECT_EQ(library.file(u"old"_s)->title, u"Old"_s);
    EXPECT_FALSE(library.file(u"OLD"_s));
    EXPECT_FALSE(library.file(u"v2"_s));
}

// One rule for every tool: a file is read again when its size, modification time, inode
// or change time moved, whichever it was.
TEST(Library, RereadsWhatChanged)
{
    QTemporaryDir dir;
    Reader library(dir.path());
    AIReadFile f = Fixture::recording(u"r"_s, u"First"_s, utc(2025, 3, 1));
    Fixture::write(dir.path(), f);
    const QString path = dir.path() + u"/Sessions/r/ai-read.json"_s;
    // One fixed time is put back after both rewrites, so the modification time gives no hint that
    // the bytes changed.
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    setModified(path, stamp);
    EXPECT_EQ(library.file(u"r"_s)->title, u"First"_s);

    // New bytes under the old time: another size, then the same size written in place.
    f.title = u"Second"_s;
    Fixture::write(dir.path(), f);
    setModified(path, stamp);
    EXPECT_EQ(library.file(u"r"_s)->title, u"Second"_s);
    // Second and Secant have the same length, so size and modification time will both match the
    // indexed copy. This call comes before the write so that the change time can differ.
    passChangeTime(path);
    f.title = u"Secant"_s;
    Fixture::write(dir.path(), f);
    setModified(path, stamp);
    EXPECT_EQ(library.file(u"r"_s)->title, u"Secant"_s);

    // A file that stops decoding is left out, though its older copy is indexed.
    writeFile(path, "not json");
    setModified(path, stamp + std::chrono::seconds(2));
    EXPECT_TRUE(library.ids().empty());

    // These are the bytes indexed before the file was spoiled. They must be listed again, so a
    // refusal may not outlast the file that caused it.
    Fixture::write(dir.path(), f);
    EXPECT_EQ(library.ids().size(), 1u);
    QDir(dir.path() + u"/Sessions/r"_s).removeRecursively();
    EXPECT_TRUE(library.ids().empty());
}

// Runs two kinds of refused file through four kinds of change, each with a fresh root and cache,
// so no run profits from what another remembered.
TEST(Library, RemembersARefusedFileUntilItChanges)
{
    // Each case: how the refused file is made readable again.
    using Change = std::function<void(const QString& path, const QByteArray& good)>;
    // Runs a change and then puts the earlier modification time back, leaving some other property
    // to reveal it.
    const auto keepTime = [](const QString& path, const std::function<void()>& change) {
        const auto time = std::filesystem::last_write_time(QFile::encodeName(path).toStdString());
        change();
        setModified(path, time);
    };
    const std::vector<std::pair<const char*, Change>> cases = {
        {"same size, time and inode",
         [&](const QString& path, const QByteArray& good) {
             passChangeTime(path);
             keepTime(path, [&] {
                 // ReadWrite does not truncate, and good is as long as the refused bytes, so it
                 // covers them fully. The file closes as this inner lambda ends, flushing the
                 // write before keepTime restores the time.
                 QFile file(path);
                 ASSERT_TRUE(file.open(QIODevice::ReadWrite));  // in place: the inode stays
                 file.write(good);
             });
         }},
        {"new time",
         [&](const QString& path, const QByteArray& good) {
             writeFile(path, good);
             setModified(path, std::filesystem::last_write_time(QFile::encodeName(path).toStdString())
                                   + std::chrono::seconds(1));
         }},
        {"new size", [&](const QString& path, const QByteArray& good) { keepTime(path, [&] { writeFile(path, good + ' '); }); }},
        {"new inode",
         [&](const QString& path, const QByteArray& good) {
             keepTime(path, [&] {
                 // The new file exists beside the old one before the rename, so it cannot have
                 // been given the same inode number.
                 writeFile(path + u".new"_s, good);
                 ASSERT_EQ(::rename(QFile::encodeName(path + u".new"_s).constData(), QFile::encodeName(path).constData()), 0);
             });
         }},
    };
    const QByteArray good = AIReadCoding::encode(Fixture::recording(u"r"_s, u"R"_s, utc(2025, 3, 1)));
    QByteArray notJson = good;
    // Swapping the last byte for a space spoils the JSON but keeps the length, so size cannot give
    // away the later repair. The version change below keeps it too.
    notJson.chop(1);
    notJson += ' ';
    QByteArray newer = good;
    newer.replace(R"("version":1)", R"("version":2)");
    for (const QByteArray& refused : {notJson, newer}) {
        for (const auto& [what, change] : cases) {
            QTemporaryDir dir;
            Reader library(dir.path());
            const QString path = dir.path() + u"/Sessions/r/ai-read.json"_s;
            writeFile(path, refused);
            ASSERT_EQ(refused.size(), good.size());
            EXPECT_TRUE(library.ids().empty());
            // Asked twice on purpose: the count below must stay at 1, so the second answer has to
            // come from the remembered refusal.
            EXPECT_TRUE(library.ids().empty());
            EXPECT_EQ(library.index.filesRead(), 1) << "read once while it stays as it is";
            change(path, good);
            EXPECT_EQ(library.ids().size(), 1u) << what << " " << refused.right(20).toStdString();
        }
    }
}

// The listing a search uses is kept while nothing that matters happens, and made again
// after anything that could change it; either way it is what a fresh listing finds.
TEST(Library, TheWatchedListingFollowsWhatMatters)
{
    struct Case {
        const char* what;
        std::function<void(const QString& sessions)> act;
        // Whether the next watchedList() must raise listings() by one after act has run.
        bool listsAgain;
    };
    const auto path = [](const QString& sessions, const char* name) { return sessions + u'/' + QString::fromUtf8(name); };
    const std::vector<Case> cases = {
        {"nothing", [](const QString&) {}, false},
        {"audio written beside a file",
         [&](const QString& s) { writeFile(path(s, "a/audio.ogg"), QByteArray(4096, 'x')); }, false},
        {"a file rewritten in place, same size",
         [&](const QString& s) {
             // Overwrites the whole file with spaces. The contents no longer decode, but the
             // listing is compared by name, size and time, so a new time is enough to matter.
             QFile f(path(s, "a/ai-read.json"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(f.size(), ' '));
         },
         true},
        {"a file put in place by a rename",
         [&](const QString& s) {
             writeFile(path(s, "a/ai-read.json.new"), AIReadCoding::encode(Fixture::recording(u"a"_s, u"A2"_s, utc(2025, 3, 9))));
             ASSERT_EQ(std::rename(QFile::encodeName(path(s, "a/ai-read.json.new")).constData(),
                                   QFile::encodeName(path(s, "a/ai-read.json")).constData()),
                       0);
         },
         true},
        {"a file touched",
         [&](const QString& s) {
             setModified(path(s, "a/ai-read.json"), std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
         },
         true},
        {"a file removed", [&](const QString& s) { QFile::remove(path(s, "a/ai-read.json")); }, true},
        {"a file written into a folder that had none",
         [&](const QString& s) { writeFile(path(s, "empty/ai-read.json"), "{}"); }, true},
        {"a new recording", [&](const QString& s) { writeFile(path(s, "c/ai-read.json"), "{}"); }, true},
        {"a recording removed", [&](const QString& s) { QDir(path(s, "b")).removeRecursively(); }, true},
        {"a recording renamed",
         [&](const QString& s) { ASSERT_TRUE(QDir(s).rename(u"b"_s, u"renamed"_s)); }, true},
    };
    // Turns a listing into sorted lines of name, size and time down to the nanosecond. Order then
    // plays no part, but an outdated stamp shows even when the names agree.
    const auto names = [](const std::vector<Library::Listed>& listing) {
        QStringList out;
        for (const Library::Listed& l : listing)
            out.append(l.name + u' ' + QString::number(l.stamp.size) + u' ' + QString::number(l.stamp.seconds) + u'.'
                       + QString::number(l.stamp.nanoseconds));
        out.sort();
        return out;
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString sessions = dir.path() + u"/Sessions"_s;
        Fixture::write(dir.path(), Fixture::recording(u"a"_s, u"A"_s, utc(2025, 3, 1)));
        Fixture::write(dir.path(), Fixture::recording(u"b"_s, u"B"_s, utc(2025, 3, 2)));
        QDir().mkpath(sessions + u"/empty"_s);
        Library library(dir.path());
        // The first call makes the listing that is then watched, so the baseline count is taken
        // after it and before the change.
        library.watchedList();
        const quint64 before = library.listings();
        c.act(sessions);
        const QStringList listed = names(library.watchedList());
        EXPECT_EQ(library.listings(), before + (c.listsAgain ? 1 : 0)) << c.what;
        // This direct list() must not raise listings(), or the second count check below would
        // fail.
        EXPECT_EQ(listed, names(library.list())) << c.what;
        // A change may cost one new listing, not one for each later call.
        library.watchedList();
        EXPECT_EQ(library.listings(), before + (c.listsAgain ? 1 : 0)) << c.what << ": then kept";
    }

    // No Sessions folder yet: nothing to watch, so every call lists until there is one.
    QTemporaryDir dir;
    Library library(dir.path());
    EXPECT_TRUE(library.watchedList().empty());
    Fixture::write(dir.path(), Fixture::recording(u"a"_s, u"A"_s, utc(2025, 3, 1)));
    // The earlier empty answer must not be kept: the folder was created after it, with no watch on
    // it.
    ASSERT_EQ(library.watchedList().size(), 1u);
    EXPECT_EQ(library.watchedList().front().name, u"a"_s);
}

TEST(Library, ReadyMarker)
{
    QTemporaryDir dir;
    Library library(dir.path());
    EXPECT_FALSE(library.readyMarker());
    Fixture::writeMarker(dir.path());
    ASSERT_TRUE(library.readyMarker());
    EXPECT_EQ(library.readyMarker()->version, 1);
    // Refused in turn: no updatedAt, fractional seconds, version 2, an offset instead of Z, and a
    // version that is not a whole number.
    for (const QByteArray& bad : {QByteArray(R"({"version":1})"), QByteArray(R"({"updatedAt":"2025-03-01T08:00:00.25Z","version":1})"),
                                  QByteArray(R"({"updatedAt":"2025-03-01T08:00:00Z","version":2})"),
                                  QByteArray(R"({"updatedAt":"2025-03-01T09:00:00+01:00","version":1})"),
                                  QByteArray(R"({"updatedAt":"2025-03-01T08:00:00Z","version":1.5})")}) {
        // Overwrites the marker that was accepted above, so an answer remembered from it would
        // fail here.
        writeFile(dir.path() + u"/ai-access.json"_s, bad);
        EXPECT_FALSE(library.readyMarker()) << bad.toStdString();
    }
}

TEST(Library, WebLinksAndSafeTime)
{
    // Negative, infinite and NaN inputs become 0, fractions are cut off (754.9 gives 754), and
    // large values stop at 31,536,000, which is 365 days in seconds.
    EXPECT_EQ(SafeTime::seconds(-5), 0);
    EXPECT_EQ(SafeTime::seconds(INFINITY), 0);
    EXPECT_EQ(SafeTime::seconds(NAN), 0);
    EXPECT_EQ(SafeTime::seconds(754.9), 754);
    EXPECT_EQ(SafeTime::seconds(40'000'000), 31'536'000);
    EXPECT_EQ(AIReadLink::web(u"2025-03-04_101500"_s, 754.9), AIReadLink::webBase + u"2025-03-04_101500&t=754"_s);
    // The space, ampersand and slash are escaped so that the id cannot end early or add a
    // parameter of its own. The Chinese letters stay readable.
    EXPECT_EQ(AIReadLink::web(u"a b&c/会议"_s, 1), AIReadLink::webBase + u"a%20b%26c%2F会议&t=1"_s);
    EXPECT_EQ(AIReadLink::webHost(), u"orlatch.app"_s);
}
