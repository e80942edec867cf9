/*
 * Tests whole recordings in a store: creating, saving, reading back, listing and trashing them. A
 * recording is a folder named by its id with a meta.json inside. The tests work from both sides,
 * writing stray or broken entries straight to disk and then asking what the store makes of them.
 * An id that is not a plain folder name is refused, and a failed save or move must leave the
 * recording as it was.
 */
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "support/Testing.h"


using namespace Qt::StringLiterals;

namespace {

// Whole seconds, so the id is 2025-05-01_140307 and a test can add milliseconds to see them
// dropped.
const QDateTime at(QDate(2025, 5, 1), QTime(14, 3, 7));

class SessionStoreTest : public ::testing::Test {
protected:
    TempHome home;
    SessionStore store{home.path(u"library/Sessions"_s)};

    QStringList ids() const
    {
        QStringList out;
        for (const SessionMeta& m : store.all())
            out.append(m.id);
        return out;
    }
};

}  // namespace

TEST_F(SessionStoreTest, SameSecondGivesCountedIds)
{
    EXPECT_EQ(store.create(RecordingKind::online, u"zh-CN"_s, at).id, u"2025-05-01_140307"_s);
    EXPECT_EQ(store.create(RecordingKind::online, u"zh-CN"_s, at).id, u"2025-05-01_140307-2"_s);
    // The count runs over the second, not over the kind of recording.
    EXPECT_EQ(store.create(RecordingKind::inPerson, u"zh-CN"_s, at).id, u"2025-05-01_140307-3"_s);
}

TEST_F(SessionStoreTest, AnyEntryOfThatNameIsTaken)
{
    writeFile(store.root() + u"/2025-05-01_140307"_s, "a stray file");
    QDir().mkpath(store.root() + u"/2025-05-01_140307-2"_s);  // an empty folder, no meta.json
    const SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s, at);
    EXPECT_EQ(m.id, u"2025-05-01_140307-3"_s);
    EXPECT_TRUE(QDir(store.root() + u"/2025-05-01_140307-2"_s).isEmpty());
}

TEST_F(SessionStoreTest, FreshRecordReadsBackInWholeSeconds)
{
    L10n::useInterfaceLanguage(false);
    const QDateTime withMillis = at.addMSecs(640);
    const SessionMeta made = store.create(RecordingKind::online, u"zh-CN"_s, withMillis);
    const auto read = store.meta(made.id);
    ASSERT_TRUE(read);
    // The 640 milliseconds are dropped, not rounded: rounding would give 14:03:08.
    EXPECT_EQ(read->createdAt, at);
    EXPECT_EQ(read->title, u"线上分享 5月1日 14:03"_s);
    EXPECT_TRUE(read->titleIsAutomatic);
    EXPECT_EQ(read->state, SessionMeta::State::recording);
    EXPECT_FALSE(read->series);
    EXPECT_FALSE(read->pauses);
    const QByteArray bytes = readFile(store.metaURL(made.id));
    EXPECT_TRUE(bytes.startsWith("{\n  \"createdAt\" : \"")) << bytes.toStdString();
}

TEST_F(SessionStoreTest, ListsNewestFirstAndSkipsWhatIsNotARecording)
{
    const SessionMeta older = store.create(RecordingKind::online, u"zh-CN"_s, at);
    const SessionMeta newer = store.create(RecordingKind::online, u"zh-CN"_s, at.addDays(1));
    // Made last but dated first, so order of creation cannot pass for order of date.
    const SessionMeta oldest = store.create(RecordingKind::online, u"zh-CN"_s, at.addDays(-1));
    QDir().mkpath(store.root() + u"/no-meta"_s);
    // Cut-off JSON, and below it a record whose time has a fraction of a second. Dated 3 May, that
    // one would head the list if it were read.
    writeFile(store.root() + u"/broken/meta.json"_s, "{\"id\":");
    writeFile(store.root() + u"/fraction/meta.json"_s,
              R"({"id":"fraction","title":"t","kind":"online","createdAt":"2025-05-03T00:00:00.5Z",)"
              R"("duration":0,"locale":"zh-CN","state":"ready"})");
    writeFile(store.root() + u"/.DS_Store"_s, "junk");
    EXPECT_EQ(ids(), (QStringList{newer.id, older.id, oldest.id}));
}

TEST_F(SessionStoreTest, EqualDatesKeepTheListingOrder)
{
    SessionMeta a = store.create(RecordingKind::online, u"zh-CN"_s, at);
    SessionMeta b = store.create(RecordingKind::online, u"zh-CN"_s, at.addSecs(1));
    // The ids still differ by a second; only the dates are made equal, so the sort has nothing to
    // decide by and must keep the order in which it met the entries.
    b.createdAt = a.createdAt;
    store.save(b);
    QStringList listing;
    // The unsorted order is up to the file system, so the expected list is read from the
    // directory, not written out here.
    for (const QString& entry : QDir(store.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot,
                                                             QDir::Unsorted))
        listing.append(entry);
    EXPECT_EQ(ids(), listing);
}

TEST_F(SessionStoreTest, FailedSaveLeavesTheOldRecordWhole)
{
    SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s, at);
    const QByteArray before = readFile(store.metaURL(m.id));

    // JSON has no number for infinity, so this save fails with the disk still working; the next
    // one fails in the write itself.
    m.duration = std::numeric_limits<double>::infinity();  // cannot be encoded
    EXPECT_THROW(store.save(m), SessionStoreError);
    EXPECT_EQ(readFile(store.metaURL(m.id)), before);

    // A write that fails half-way (the file-size limit stops it; root ignores permissions).
    m.duration = 12;
    // 2000 characters of three bytes are 6000 bytes in UTF-8, well past the limit of 1000.
    m.title = QString(2000, u'长');
    try {
        FileSizeLimit limit(1000);
        store.save(m);
        // Not FAIL, which would return and skip the checks of the old record below.
        ADD_FAILURE() << "the save should have failed";
    } catch (const SessionStoreError& e) {
        EXPECT_EQ(e.which(), SessionStoreError::Case::notSaved);
    }

    EXPECT_EQ(readFile(store.metaURL(m.id)), before);
    EXPECT_EQ(store.files(m.id), QStringList{u"meta.json"_s});  // no temporary file left behind
}

TEST_F(SessionStoreTest, IdsThatAreNotOnePathComponentAreNoRecording)
{
    // This is the record that the id .. would reach from the store's root, so without a check on
    // ids it could be moved to the trash.
    writeFile(home.path(u"library/meta.json"_s), R"({"id":"x"})");
    // The _s suffix keeps the length of the literal, so the last string really holds a null
    // character in the middle.
    for (const QString& id : {u""_s, u"."_s, u".."_s, u"../Sessions"_s, u"a/b"_s, u"/etc"_s, u"a\0b"_s}) {
        EXPECT_FALSE(store.meta(id)) << id.toStdString();
        EXPECT_TRUE(store.files(id).isEmpty());
        try {
            store.folder(id);
            ADD_FAILURE() << "accepted " << id.toStdString();
        } catch (const SessionStoreError& e) {
            EXPECT_EQ(e.which(), SessionStoreError::Case::noSuchRecording);
        }
        EXPECT_THROW(store.trash(id), SessionStoreError);
        // A valid record apart from its id, so nothing but the id should make save throw.
        SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s, at);
        m.id = id;
        EXPECT_THROW(store.save(m), SessionStoreError);
    }
    EXPECT_TRUE(QFile::exists(home.path(u"library/meta.json"_s)));
}

TEST_F(SessionStoreTest, PathsAndFiles)
{
    const SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s, at);
    EXPECT_EQ(store.transcriptURL(m.id), store.root() + u"/2025-05-01_140307/transcript.jsonl"_s);
    EXPECT_EQ(store.slidesIndexURL(m.id), store.root() + u"/2025-05-01_140307/slides/slides.json"_s);
    writeFile(store.marksURL(m.id), "[]");
    writeFile(store.file(u".hidden"_s, m.id), "");
    QStringList files = store.files(m.id);
    files.sort();
    EXPECT_EQ(files, (QStringList{u".hidden"_s, u"marks.json"_s, u"meta.json"_s}));
    store.removeFile(u"marks.json"_s, m.id);
    store.removeFile(u"never-there"_s, m.id);
    EXPECT_FALSE(QFile::exists(store.marksURL(m.id)));
}

TEST_F(SessionStoreTest, TrashMovesTheFolderAndCanBeUndone)
{
    const SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s, at);
    store.trash(m.id);
    EXPECT_TRUE(ids().isEmpty());
    const QString trashed = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + u"/Trash/files/"_s + m.id;
    ASSERT_TRUE(QFileInfo::exists(trashed + u"/meta.json"_s));
    // Putting the folder back is enough, with no call to the store, because the list comes from
    // what is on disk.
    ASSERT_TRUE(QDir().rename(trashed, store.folder(m.id)));  // the user puts it back
    EXPECT_EQ(ids(), QStringList{m.id});
}

TEST_F(SessionStoreTest, FailedTrashIsReported)
{
    const SessionMeta m = store.create(RecordingKind::online, u"zh-CN"_s, at);
    breakTrash();
    try {
        store.trash(m.id);
        FAIL() << "the move should have failed";
    } catch (const SessionStoreError& e) {
        EXPECT_EQ(e.which(), SessionStoreError::Case::notTrashed);
        EXPECT_FALSE(e.userText().isEmpty());
    }
    EXPECT_EQ(ids(), QStringList{m.id});
    EXPECT_THROW(store.trash(u"2020-01-01_000000"_s), SessionStoreError);  // nothing there to move
}
