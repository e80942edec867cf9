/*
 * Tests the copies of recordings kept as Markdown notes in a folder of the user's choice. The
 * NotesFolderRules cases check the decision without touching files: action() compares the new
 * text, the record of the last copy and what the folder holds. The NotesCopyTest cases run
 * copyToNotes() on a real model and folder, where the record lives in notes-copy.json with the
 * recording. The rule behind most of them is that a file is overwritten only while its content is
 * still what was last copied.
 */
#include "ModelFixture.h"

#include "base/Settings.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/NotesFolder.h"
#include "report/ReportCoding.h"
#include "services/RecordingPrefs.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

TEST(NotesFolderRules, FrontMatterAndDueDates)
{
    const QDateTime at(QDate(2025, 3, 1), QTime(9, 30));
    // Quotes and backslashes in the title are escaped, and the line break becomes a space, since a
    // raw one would split the title line. The duration is passed in minutes.
    EXPECT_EQ(NotesFolder::frontMatter(u"a \"b\" \\c\nd"_s, at, 2, u"线上分享"_s),
              u"---\ntitle: \"a \\\"b\\\" \\\\c d\"\ndate: 2025-03-01 09:30\nduration: 2 min\ntype: 线上分享\n"
              u"source: Orlatch\n---\n\n"_s);
    // Without a starting time nothing is due. The start itself counts, one second earlier does
    // not.
    EXPECT_FALSE(NotesFolder::isDue(at, std::nullopt));
    EXPECT_TRUE(NotesFolder::isDue(at, at));
    EXPECT_FALSE(NotesFolder::isDue(at.addSecs(-1), at));
}

TEST(NotesFolderRules, TheDecisionKeepsTheUsersFiles)
{
    const QString text = u"note v2"_s;
    const QString old = u"note v1"_s;
    // The digest is that of the text last copied. Comparing it with the file on disk tells an
    // untouched copy from one the user has edited.
    const NotesCopy own{u"/n"_s, u"T 2025.md"_s, contentDigest(old)};
    const NotesCopy ownSecond{u"/n"_s, u"T 2025 (Orlatch).md"_s, contentDigest(old)};
    using K = NotesAction::Kind;
    struct Case {
        const char* what;
        std::optional<NotesCopy> previous;
        std::map<QString, NoteFile> files;
        NotesAction expected;
    };
    const NoteFile foreign{true, u"mine"_s};
    // The file exists but has no readable text, which must not be mistaken for a missing file.
    const NoteFile notText{true, std::nullopt};
    // A previous record from another folder counts as none. With a record, a missing file means
    // the user deleted it and it is not put back, and changed content is kept. Without one, a file
    // with other content pushes the copy to the "(Orlatch)" name, and if that is taken too,
    // nothing is written. A file that already holds the same text is taken over. The last field of
    // an action names the old file to remove after a rename.
    const std::vector<Case> cases = {
        {"first copy", std::nullopt, {}, {K::write, u"T 2025.md"_s, std::nullopt}},
        {"unchanged", NotesCopy{u"/n"_s, u"T 2025.md"_s, contentDigest(text)}, {{u"T 2025.md"_s, {true, text}}},
         {K::none, {}, std::nullopt}},
        {"content changed", own, {{u"T 2025.md"_s, {true, old}}}, {K::write, u"T 2025.md"_s, std::nullopt}},
        {"renamed", NotesCopy{u"/n"_s, u"Old 2025.md"_s, contentDigest(old)}, {{u"Old 2025.md"_s, {true, old}}},
         {K::write, u"T 2025.md"_s, u"Old 2025.md"_s}},
        {"edited by the user", own, {{u"T 2025.md"_s, {true, old + u"!"_s}}}, {K::keepEdited, u"T 2025.md"_s, std::nullopt}},
        {"own copy no longer UTF-8", own, {{u"T 2025.md"_s, notText}}, {K::keepEdited, u"T 2025.md"_s, std::nullopt}},
        {"deleted by the user", own, {}, {K::none, {}, std::nullopt}},
        {"another folder", NotesCopy{u"/old"_s, u"T 2025.md"_s, contentDigest(old)}, {},
         {K::write, u"T 2025.md"_s, std::nullopt}},
        {"foreign file", std::nullopt, {{u"T 2025.md"_s, foreign}}, {K::write, u"T 2025 (Orlatch).md"_s, std::nullopt}},
        {"foreign file not UTF-8", std::nullopt, {{u"T 2025.md"_s, notText}},
         {K::write, u"T 2025 (Orlatch).md"_s, std::nullopt}},
        {"both names taken", std::nullopt, {{u"T 2025.md"_s, foreign}, {u"T 2025 (Orlatch).md"_s, foreign}},
         {K::keepEdited, u"T 2025 (Orlatch).md"_s, std::nullopt}},
        {"both names, second not UTF-8", std::nullopt, {{u"T 2025.md"_s, foreign}, {u"T 2025 (Orlatch).md"_s, notText}},
         {K::keepEdited, u"T 2025 (Orlatch).md"_s, std::nullopt}},
        {"own second copy", ownSecond, {{u"T 2025.md"_s, foreign}, {u"T 2025 (Orlatch).md"_s, {true, old}}},
         {K::write, u"T 2025 (Orlatch).md"_s, std::nullopt}},
        {"same text taken over", std::nullopt, {{u"T 2025.md"_s, {true, text}}}, {K::write, u"T 2025.md"_s, std::nullopt}},
    };
    for (const Case& c : cases) {
        // Answers from the table instead of the disk. A name that is not listed gives a default
        // NoteFile, which stands for no such file.
        const auto read = [&](const QString& name) {
            const auto it = c.files.find(name);
            return it == c.files.end() ? NoteFile{} : it->second;
        };
        EXPECT_EQ(NotesFolder::action(u"/n"_s, u"T 2025"_s, text, c.previous, read), c.expected) << c.what;
    }
}

TEST(NotesFolderRules, ARecordMustNameAFileInsideTheFolder)
{
    // encode() writes these names without complaint, so decode() is the place that refuses them.
    // Otherwise a damaged record could point the copying at a file outside the notes folder.
    for (const QString& file : {u"../escape.md"_s, u"/etc/passwd"_s, u""_s, u".."_s, u"a/b.md"_s}) {
        const QByteArray bytes = NotesCopy{u"/n"_s, file, u"1"_s}.encode();
        EXPECT_FALSE(NotesCopy::decode(bytes)) << file.toStdString();
    }
    const NotesCopy fine{u"/n"_s, u"a.md"_s, u"1"_s};
    // The exact bytes are compared, including the key order and the escaped slash.
    EXPECT_EQ(fine.encode(), R"({"folder":"\/n","file":"a.md","digest":"1"})");
    EXPECT_EQ(NotesCopy::decode(fine.encode()), fine);
    // The digest is missing, and without it an edited note could not be told from an untouched
    // one.
    EXPECT_FALSE(NotesCopy::decode(R"({"folder":"/n","file":"a.md"})"));
}

class NotesCopyTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        services.exchange = std::make_shared<ExchangeJobs>();
        make();
        folder = home.path(u"Notes"_s);
        QDir().mkpath(folder);
        meta = addRecording(3, u"周会"_s, u"en-US"_s);
        // 89 seconds are just under a minute and a half, so the note must say 1 min.
        meta.duration = 89;
        library().save(meta);
        library().saveTranscript({{0, 4, u"Hello everyone."_s}}, meta.id);
        Settings::standard().set(RecordingPrefs::Keys::notesFolder, folder);
        // The start equals the recording's own creation time, the earliest moment that still
        // counts as due.
        RecordingPrefs::setNotesSince(meta.createdAt);
    }
    // Follows the current title in meta, so the path changes as soon as a test renames the
    // recording.
    QString note() const { return folder + u'/' + meta.exportBaseName() + u".md"_s; }

    QString folder;
    SessionMeta meta;
};

TEST_F(NotesCopyTest, ACopyIsWrittenUpdatedAndThenLeftToTheUser)
{
    NotesFolder::copyToNotes(*model, meta);
    const QString first = QString::fromUtf8(readFile(note()));
    EXPECT_TRUE(first.startsWith(u"---\ntitle: \"周会\"\ndate: "_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"\nduration: 1 min\n"_s));
    EXPECT_TRUE(first.contains(u"Hello everyone."_s));
    const auto record = NotesCopy::decode(readFile(path(u"notes-copy.json"_s, meta.id)));
    ASSERT_TRUE(record);
    // The digest covers the whole file, front matter included, so a change in either part counts
    // as an edit.
    EXPECT_EQ(*record, (NotesCopy{folder, meta.exportBaseName() + u".md"_s, contentDigest(first)}));

    // A new transcript reaches the copy.
    library().saveTranscript({{0, 4, u"Hello again."_s}}, meta.id);
    NotesFolder::copyToNotes(*model, meta);
    EXPECT_TRUE(QString::fromUtf8(readFile(note())).contains(u"Hello again."_s));

    // A new title moves it.
    const QString before = note();
    meta.title = u"周会二"_s;
    library().save(meta);
    model->reloadSessions();
    NotesFolder::copyToNotes(*model, meta);
    EXPECT_FALSE(QFile::exists(before));
    ASSERT_TRUE(QFile::exists(note()));

    // Edited by the user: left alone from now on, even when it is no longer UTF-8.
    for (const QByteArray& mine : {QByteArray("my own words"), QByteArray("\xff\xfe not text")}) {
        writeFile(note(), mine);
        library().saveTranscript({{0, 4, u"Changed once more."_s}}, meta.id);
        NotesFolder::copyToNotes(*model, meta);
        EXPECT_EQ(readFile(note()), mine);
    }
    EXPECT_FALSE(model->notesError());
}

TEST_F(NotesCopyTest, ALongTitleIsCopiedUnderANameThatFits)
{
    // Each of these characters takes 3 bytes in UTF-8, so 80 take 240 of the 255 bytes that common
    // file systems allow for a name. Cut to 60 they take 180, which leaves room for the rest of
    // the name and " (Orlatch).md".
    meta.title = QString(80, u'长');
    library().save(meta);
    model->reloadSessions();
    NotesFolder::copyToNotes(*model, meta);
    ASSERT_TRUE(QFile::exists(note())) << note().toStdString();
    EXPECT_TRUE(meta.exportBaseName().startsWith(QString(60, u'长')));
    // The second name, beside a note of the user's under the first, fits as well.
    writeFile(note(), "my own note");
    library().saveTranscript({{0, 4, u"Hello again."_s}}, meta.id);
    const QString second = folder + u'/' + meta.exportBaseName() + u" (Orlatch).md"_s;
    // With the record still there, the changed note would count as an edited copy and nothing
    // would be written. Without it the note is a foreign file, which sends the copy to the second
    // name.
    QFile::remove(path(u"notes-copy.json"_s, meta.id));
    NotesFolder::copyToNotes(*model, meta);
    EXPECT_TRUE(QString::fromUtf8(readFile(second)).contains(u"Hello again."_s));
    EXPECT_EQ(readFile(note()), "my own note");
    EXPECT_FALSE(model->notesError());
}

TEST_F(NotesCopyTest, NothingIsCopiedBeforeTheRecordingIsDueOrWhenTheFolderIsGone)
{
    // One second after the recording was made, so it is just too early to be due.
    RecordingPrefs::setNotesSince(meta.createdAt.addSecs(1));
    NotesFolder::copyToNotes(*model, meta);
    EXPECT_TRUE(QDir(folder).isEmpty());

    RecordingPrefs::setNotesSince(meta.createdAt);
    QDir(folder).removeRecursively();
    NotesFolder::copyToNotes(*model, meta);
    // The missing folder is reported to the user by its last path part, not by the full path.
    EXPECT_EQ(model->notesError(), u"找不到笔记文件夹「Notes」：可能被移走了，或者所在的硬盘没接上。"_s);
}

TEST_F(NotesCopyTest, AChosenFolderTakesNewRecordingsAndEarlierOnesOnRequest)
{
    // Choosing a folder moves the start from the value of SetUp to a time after this recording,
    // which makes it an earlier one. Such recordings are counted but copied only on request.
    NotesFolder::setNotesFolder(*model, folder);
    ASSERT_TRUE(RecordingPrefs::notesSince());
    EXPECT_GT(*RecordingPrefs::notesSince(), meta.createdAt);
    model->reloadSessions();
    EXPECT_EQ(NotesFolder::earlierRecordingCount(*model), 1);
    // Refreshing the outputs must respect the start as well and leave the folder empty.
    model->refreshOutputs(meta.id);
    EXPECT_TRUE(QDir(folder).isEmpty()) << "made before the folder was chosen";

    NotesFolder::copyEarlierRecordings(*model);
    EXPECT_TRUE(QFile::exists(note()));
    EXPECT_EQ(NotesFolder::earlierRecordingCount(*model), 0);

    // Passing no folder clears both the folder and the start.
    NotesFolder::setNotesFolder(*model, std::nullopt);
    EXPECT_FALSE(RecordingPrefs::notesFolder());
    EXPECT_FALSE(RecordingPrefs::notesSince());
    EXPECT_TRUE(QFile::exists(note())) << "turning off keeps the notes";
}

TEST_F(NotesCopyTest, AForeignNoteThatIsNotUtf8IsNeverOverwritten)
{
    // 0xC3 opens a two-byte sequence, but 0x28 cannot continue it, so the bytes are not valid
    // UTF-8. The file must still count as present, and the copy goes to the second name.
    const QByteArray mine("\xc3\x28 binary notes");
    writeFile(note(), mine);
    NotesFolder::copyToNotes(*model, meta);
    EXPECT_EQ(readFile(note()), mine);
    EXPECT_TRUE(QFile::exists(folder + u'/' + meta.exportBaseName() + u" (Orlatch).md"_s));
}

}  // namespace
