#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/FileNames.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>

#include "support/Testing.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile)
{
    TempHome home;
    const QString path = home.path(u"f.json"_s);
    AtomicFile::write(path, "old contents");
    AtomicFile::write(path, "new");
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(entries(home.path()), QStringList{u"f.json"_s});
}

TEST(AtomicFile, FailedWriteKeepsOldFile)
{
    TempHome home;
    const QString path = home.path(u"f.json"_s);
    AtomicFile::write(path, "old contents");
    {
        FileSizeLimit limit(4);
        EXPECT_THROW(AtomicFile::write(path, "much longer new contents"), FileError);
    }
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(entries(home.path()), QStringList{u"f.json"_s});
}

TEST(AtomicFile, MissingFolderFailsWithPath)
{
    TempHome home;
    const QString path = home.path(u"no/such/f.json"_s);
    try {
        AtomicFile::write(path, "x");
        FAIL() << "expected a FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_TRUE(e.userText().contains(u"f.json"_s));
    }
}

TEST(AtomicFile, NewFileGetsRequestedPermissions)
{
    TempHome home;
    const QString path = home.path(u"secret"_s);
    AtomicFile::write(path, "k", 0600);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, ANameWritesWhenItLeavesRoomForTheTemporaryName)
{
    TempHome home;
    const qsizetype longest = FileNames::maxBytes - AtomicFile::temporaryNameBytes;
    AtomicFile::write(home.path(QString(longest, u'x')), "fits");
    EXPECT_EQ(readFile(home.path(QString(longest, u'x'))), "fits");
    EXPECT_THROW(AtomicFile::write(home.path(QString(longest + 1, u'y')), "too long"), FileError);
}
