/*
 * Tests how a recording's folder keeps its report pages, videos and subtitle files. The fixture
 * creates one recording in a store under a temporary home and gives it a fixed title; the tests
 * then drop plain files into that folder, call the store and compare the names and bytes left on
 * disk. The export name made from the title ties the parts together, since pages, videos and
 * subtitles are written under it. Several tests make a write or a move fail and check that the
 * earlier files are still there.
 */
#include "base/FileError.h"
#include "core/AppLog.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "support/Testing.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Either tag makes an HTML file count as a report page, so pages carrying the earlier one are
// still found and replaced.
const QByteArray currentTag = R"(<meta name="generator" content="Orlatch">)";
const QByteArray earlierTag = R"(<meta name="generator" content="Kest">)";

class SessionStorePagesTest : public ::testing::Test {
protected:
    TempHome home;
    // Must come after home, whose path it takes while the members are being initialised.
    SessionStore store{home.path(u"library/Sessions"_s)};
    SessionMeta meta;
    QString base;  // "Budget review 2025-05-01 1403"

    void SetUp() override
    {
        L10n::useInterfaceLanguage(false);
        meta = store.create(RecordingKind::online, u"zh-CN"_s, QDateTime(QDate(2025, 5, 1), QTime(14, 3, 7)));
        retitle(u"Budget review"_s);
    }

    void retitle(const QString& title)
    {
        meta.title = title;
        meta.titleIsAutomatic = false;
        store.save(meta);
        base = meta.exportBaseName();
    }

    QString path(const QString& name) const { return store.file(name, meta.id); }
    // A name with a slash also creates the folder before it, which is how tests block a file name
    // with a folder.
    void put(const QString& name, const QByteArray& bytes = "x") const { writeFile(path(name), bytes); }
    bool has(const QString& name) const { return QFileInfo::exists(path(name)); }
    // Leaves out meta.json, which create writes, and sorts by code unit, so capitals come before
    // small letters in the expected lists.
    QStringList names() const
    {
        QStringList out = store.files(meta.id);
        out.removeAll(u"meta.json"_s);
        out.sort();
        return out;
    }
    static QString trashed(const QString& name)
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files/"_s + name;
    }
};

// Identifies the file behind a path, to tell a file left alone from one replaced with equal bytes.
// Gives 0 when stat fails.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(SessionStorePagesTest, ReportPagesAreFoundByTheirTagAndReplacedByANewOne)
{
    EXPECT_EQ(base, u"Budget review 2025-05-01 1403"_s);
    EXPECT_TRUE(store.reportPages(meta.id).isEmpty());
    EXPECT_FALSE(store.reportPageURL(meta.id));

    put(u"a.html"_s, "<html><head>" + currentTag + "</head></html>");
    put(u"b.HTML"_s, "<html><head>" + earlierTag + "</head></html>");
    put(u"Z.html"_s, "<html><head>" + currentTag + "</head></html>");
    put(u"notes.html"_s, "<html><head><title>my own notes</title></head></html>");
    // Has the tag, but behind 5000 spaces: the search covers only the start of a file, so this is
    // no report page.
    put(u"late.html"_s, QByteArray(5000, ' ') + currentTag);
    // The ending matches in either case, and the list is in code-unit order, Z before a.
    // reportPageURL gives the first entry.
    EXPECT_EQ(store.reportPages(meta.id), (QStringList{u"Z.html"_s, u"a.html"_s, u"b.HTML"_s}));
    EXPECT_EQ(store.reportPageURL(meta.id), path(u"Z.html"_s));

    const QString html = u"<html><head>"_s + QString::fromUtf8(currentTag) + u"</head><body>预算</body></html>"_s;
    EXPECT_EQ(store.writeReportPage(meta.id, html, base), path(base + u".html"_s));
    EXPECT_EQ(readFile(path(base + u".html"_s)), html.toUtf8());
    EXPECT_EQ(names(), (QStringList{base + u".html"_s, u"late.html"_s, u"notes.html"_s}));
    EXPECT_EQ(store.reportPages(meta.id), QStringList{base + u".html"_s});

    // Written again under the same name: the one page is replaced in place.
    store.writeReportPage(meta.id, html + u"\n"_s, base);
    EXPECT_EQ(store.reportPages(meta.id), QStringList{base + u".html"_s});
}

TEST_F(SessionStorePagesTest, AFailedPageWriteChangesNothing)
{
    put(u"a.html"_s, currentTag);
    put(u"c.html/inside"_s);  // a folder where the page should go
    // The earlier page may go only after the new one is written; removing it first would leave the
    // recording with none here.
    EXPECT_THROW(store.writeReportPage(meta.id, QString::fromUtf8(currentTag), u"c"_s), FileError);
    EXPECT_EQ(store.reportPages(meta.id), QStringList{u"a.html"_s});

    // Names that are empty or hold a path are refused. Joined to the recording's folder, ../escape
    // would land in the store's root as escape.html, which is looked for below.
    for (const QString& bad : {u""_s, u"../escape"_s, u".."_s, u"a/b"_s}) {
        EXPECT_THROW(store.writeReportPage(meta.id, QString::fromUtf8(currentTag), bad), FileError)
            << bad.toStdString();
    }
    EXPECT_FALSE(QFile::exists(store.root() + u"/escape.html"_s));
    EXPECT_EQ(store.reportPages(meta.id), QStringList{u"a.html"_s});
    EXPECT_THROW(store.writeReportPage(u".."_s, QString(), u"c"_s), SessionStoreError);

    // A page written again that does not fit on the disk leaves the earlier one whole.
    const QByteArray earlier = readFile(path(u"a.html"_s));
    {
        FileSizeLimit limit(16);
        EXPECT_THROW(store.writeReportPage(meta.id, QString::fromUtf8(currentTag) + QString(64, u'x'), u"a"_s),
                     FileError);
    }
    EXPECT_EQ(readFile(path(u"a.html"_s)), earlier);
    EXPECT_EQ(store.reportPages(meta.id), QStringList{u"a.html"_s});
}

TEST_F(SessionStorePagesTest, VideosByName)
{
    EXPECT_EQ(store.newVideoURL(meta), path(base + u".mp4"_s));
    EXPECT_FALSE(store.videoURL(meta.id));

    // Comes before talk.mp4 by name and ends in .mp4, so only its .partial part keeps it from
    // being picked.
    put(u"clip.partial.mp4"_s);
    put(u"talk.mp4"_s);
    put(u"zoom.MP4"_s);
    EXPECT_EQ(store.importedVideoURL(meta.id), path(u"talk.mp4"_s));
    EXPECT_EQ(store.videoURL(meta.id), path(u"talk.mp4"_s));

    QFile::remove(path(u"talk.mp4"_s));
    EXPECT_EQ(store.videoURL(meta.id), path(u"zoom.MP4"_s));
    QFile::remove(path(u"zoom.MP4"_s));
    EXPECT_FALSE(store.importedVideoURL(meta.id));  // a download in progress is no video
    EXPECT_FALSE(store.videoURL(meta.id));
    put(u"screen.mov"_s);
    EXPECT_EQ(store.videoURL(meta.id), path(u"screen.mov"_s));

    // A folder that cannot be listed has no videos.
    EXPECT_FALSE(store.videoURL(u"2020-01-01_000000"_s));
    EXPECT_FALSE(store.videoURL(u".."_s));
    EXPECT_TRUE(store.reportPages(u".."_s).isEmpty());
}

TEST_F(SessionStorePagesTest, SubtitleFilesOfTheRecording)
{
    // A match is video.srt, spelled just so, or some title followed by the recording's date and
    // minute. The others fail on the day, the capital ending, the lacking title and the capital V.
    for (const QString& name : {u"Old title 2025-05-01 1403.srt"_s, u"video.srt"_s, u"Other 2025-05-02 1403.srt"_s,
                                u"Loud 2025-05-01 1403.SRT"_s, u"2025-05-01 1403.srt"_s, u"Video.srt"_s})
        put(name);
    QStringList found = store.subtitleFiles(meta);
    found.sort();
    EXPECT_EQ(found, (QStringList{u"Old title 2025-05-01 1403.srt"_s, u"video.srt"_s}));
    SessionMeta elsewhere = meta;
    elsewhere.id = u"2020-01-01_000000"_s;
    EXPECT_TRUE(store.subtitleFiles(elsewhere).isEmpty());
}

TEST_F(SessionStorePagesTest, RenamingBringsVideoAndSubtitlesToTheNewTitle)
{
    put(u"talk.mp4"_s, "video bytes");
    put(u"Old title 2025-05-01 1403.srt"_s);
    put(u"video.srt"_s);
    // One call does three things: the video takes the export name, subtitle files under older
    // names go, and the text is written beside the video.
    store.renameVideo(meta, u"1\nsubtitles\n"_s);
    EXPECT_EQ(names(), (QStringList{base + u".mp4"_s, base + u".srt"_s}));
    EXPECT_EQ(readFile(path(base + u".mp4"_s)), "video bytes");
    EXPECT_EQ(readFile(path(base + u".srt"_s)), "1\nsubtitles\n");

    // The same text again leaves the file as it is; another text replaces it.
    const ino_t before = inode(path(base + u".srt"_s));
    // Bytes cannot show a needless rewrite, but a file put in its place would have another inode.
    store.renameVideo(meta, u"1\nsubtitles\n"_s);
    EXPECT_EQ(inode(path(base + u".srt"_s)), before);
    store.renameVideo(meta, u"字幕"_s);
    EXPECT_EQ(readFile(path(base + u".srt"_s)), u"字幕"_s.toUtf8());

    // No subtitle text: the subtitle file goes, the video stays.
    store.renameVideo(meta, std::nullopt);
    EXPECT_EQ(names(), QStringList{base + u".mp4"_s});
}

TEST_F(SessionStorePagesTest, ATakenNameKeepsTheVideosOldName)
{
    // Copied now, because retitle changes base.
    const QString oldVideo = base + u".mp4"_s;
    put(oldVideo, "the video");
    // The new title has to sort after the old one: the store takes the first video by name, and
    // with both files present that must still be the recording's own, not the file in the way.
    retitle(u"Zebra talk"_s);
    put(base + u".mp4"_s, "someone else's file");
    put(u"Budget review 2025-05-01 1403.srt"_s, "old subtitles");

    store.renameVideo(meta, u"new subtitles"_s);
    EXPECT_EQ(readFile(path(oldVideo)), "the video");
    EXPECT_EQ(readFile(path(base + u".mp4"_s)), "someone else's file");
    // The subtitles take the new title even though the video could not, and the old subtitle file
    // is gone.
    EXPECT_EQ(readFile(path(base + u".srt"_s)), "new subtitles");
    EXPECT_EQ(names(), (QStringList{oldVideo, base + u".mp4"_s, base + u".srt"_s}));
}

TEST_F(SessionStorePagesTest, WithoutAVideoNoSubtitleFileIsWritten)
{
    put(base + u".srt"_s);
    put(u"video.srt"_s);
    put(u"clip.partial.mp4"_s);
    // Subtitle files go even when they already have the right name, since there is no finished
    // video for them to belong to.
    store.renameVideo(meta, u"subtitles"_s);
    EXPECT_EQ(names(), QStringList{u"clip.partial.mp4"_s});

    put(u"screen.mov"_s);  // the screen video counts
    store.renameVideo(meta, u"subtitles"_s);
    EXPECT_EQ(readFile(path(base + u".srt"_s)), "subtitles");
}

TEST_F(SessionStorePagesTest, AFailedSubtitleWriteIsLogged)
{
    put(u"screen.mov"_s);
    put(base + u".srt/blocker"_s);  // a folder where the subtitle file should go
    // Does not throw: the failure shows up only in the log, which is flushed before it is read.
    store.renameVideo(meta, u"subtitles"_s);
    AppLog::flush();
    const QString log = QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    // An error, not a line of the normal run: the video then plays without them.
    EXPECT_TRUE(log.contains(u" subtitles beside the video: "_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"ERROR"_s)) << log.toStdString();
    EXPECT_TRUE(has(base + u".srt/blocker"_s));

    // Subtitles written again that do not fit leave the earlier file whole.
    QDir(path(base + u".srt"_s)).removeRecursively();
    put(base + u".srt"_s, "1\nearlier\n");
    {
        FileSizeLimit limit(4);
        store.renameVideo(meta, QString(64, u'x'));
    }
    EXPECT_EQ(readFile(path(base + u".srt"_s)), "1\nearlier\n");
    EXPECT_EQ(names().filter(u".srt"_s), QStringList{base + u".srt"_s}) << "no temporary file is left";
}

TEST_F(SessionStorePagesTest, TrashingTheVideoTakesItsSubtitlesAlong)
{
    put(u"talk.mp4"_s, "video");
    put(u"screen.mov"_s, "screen");
    put(base + u".srt"_s);
    put(u"video.srt"_s);
    put(u"clip.partial.mp4"_s);
    const QByteArray record = readFile(store.metaURL(meta.id));

    store.trashVideo(meta.id);
    EXPECT_EQ(names(), QStringList{u"clip.partial.mp4"_s});
    EXPECT_EQ(readFile(trashed(u"talk.mp4"_s)), "video");
    EXPECT_EQ(readFile(trashed(u"screen.mov"_s)), "screen");
    EXPECT_TRUE(QFileInfo::exists(trashed(base + u".srt"_s)));
    EXPECT_TRUE(QFileInfo::exists(trashed(u"video.srt"_s)));
    EXPECT_EQ(readFile(store.metaURL(meta.id)), record);

    store.trashVideo(meta.id);  // nothing left to move
}

TEST_F(SessionStorePagesTest, AFailedMoveToTheTrashIsReported)
{
    put(u"talk.mp4"_s);
    put(base + u".srt"_s);
    breakTrash();
    try {
        store.trashVideo(meta.id);
        FAIL() << "the move should have failed";
    } catch (const SessionStoreError& e) {
        EXPECT_EQ(e.which(), SessionStoreError::Case::notTrashed);
    }
    // The subtitles stay too, so a failed move does not part them from the video.
    EXPECT_EQ(names(), (QStringList{base + u".srt"_s, u"talk.mp4"_s}));
    EXPECT_THROW(store.trashVideo(u".."_s), SessionStoreError);
}

TEST_F(SessionStorePagesTest, ALongTitleStillGetsItsPageVideoAndSubtitles)
{
    // 80 characters of three bytes: the most a title keeps, too long for a name with its ending.
    retitle(QString(80, u'长'));
    // Uncut, the name would take 240 bytes of title, 16 of date and 5 of .html, 261 in all, past
    // the usual limit of 255. The title is what gets shortened, and the date stays whole.
    EXPECT_TRUE(base.endsWith(u"长 2025-05-01 1403"_s)) << base.toStdString();
    const QString page = store.writeReportPage(meta.id, QString::fromUtf8(currentTag), base);
    EXPECT_EQ(store.reportPageURL(meta.id), page);
    put(u"talk.mp4"_s, "video bytes");
    store.renameVideo(meta, u"1\nsubtitles\n"_s);
    const QStringList written = names();
    ASSERT_EQ(written, (QStringList{base + u".html"_s, base + u".mp4"_s, base + u".srt"_s}));
    // 217 bytes less 5 for .html and 16 for the date leave 196, so at most 65 of the 80 characters
    // fit.
    for (const QString& name : written)
        EXPECT_LE(name.toUtf8().size(), 255 - 38) << "room for the temporary name of a later write";
    EXPECT_EQ(readFile(path(base + u".srt"_s)), "1\nsubtitles\n");
}
