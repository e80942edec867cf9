/*
 * Checks the extension bundle and ZipArchive by reading their output with the external unzip
 * program. The fixture gives each test a temporary home and points TMPDIR into it, so the bundle
 * folders can be found and inspected there. The tests cover the packed content, the privacy and
 * removal of the work folders, and entries of different kinds.
 */
#include "aitools/AIConnect.h"
#include "aitools/AIConnectFiles.h"
#include "aitools/ZipArchive.h"

#include "base/Settings.h"
#include "core/AppPaths.h"
#include "core/AppRelease.h"

#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/stat.h>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// unzip is the independent reader: what it reads back is what any ZIP reader sees.
struct Unzip {
    // Stays -1 after a failed start, a timeout or a crash, so a comparison with 0 fails for those
    // too.
    int status = -1;
    QByteArray out;
};

Unzip unzip(const QStringList& arguments)
{
    QProcess p;
    p.start(u"unzip"_s, arguments);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

class AIConnectBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(!QStandardPaths::findExecutable(u"unzip"_s).isEmpty(), "unzip");
        QDir().mkpath(home.path(u"tmp"_s));
    }

    // Must stay before tmp, whose initialiser calls home.path(): members are initialised in
    // declaration order.
    TempHome home;
    ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.path(u"tmp"_s))};
};

}  // namespace

TEST_F(AIConnectBundle, AValidZipWhoseFilesReadBackByteForByte)
{
    const QString root = home.path(u"My 录音 Lib"_s);
    Settings::standard().set(AppPaths::dataRootKey, root);

    const QString bundle = AIConnect::makeExtensionBundle();
    EXPECT_EQ(QFileInfo(bundle).fileName(), u"Orlatch.mcpb"_s);
    EXPECT_EQ(unzip({u"-tq"_s, bundle}).status, 0);
    EXPECT_EQ(unzip({u"-Z1"_s, bundle}).out, "manifest.json\nREADME.md\n");

    const QByteArray manifest = unzip({u"-p"_s, bundle, u"manifest.json"_s}).out;
    // The expected bytes come from the same manifestBytes(), so this proves the packing and the
    // chosen arguments, not the manifest's wording.
    EXPECT_EQ(manifest, AIConnectFiles::manifestBytes(AIConnect::serverPath(), {u"--data"_s, root},
                                                      AppRelease::version()));
    EXPECT_EQ(AIConnectFiles::manifestCommand(manifest), AIConnect::serverPath());
    EXPECT_EQ(AIConnectFiles::manifestArguments(manifest), (QStringList{u"--data"_s, root}));
    EXPECT_EQ(unzip({u"-p"_s, bundle, u"README.md"_s}).out, AIConnectFiles::readmeText().toUtf8());

    // The default root passes no arguments.
    Settings::standard().remove(AppPaths::dataRootKey);
    const QString plain = AIConnect::makeExtensionBundle();
    EXPECT_EQ(AIConnectFiles::manifestArguments(unzip({u"-p"_s, plain, u"manifest.json"_s}).out), QStringList{});
}

TEST_F(AIConnectBundle, EachBundleHasAPrivateFolderOfItsOwn)
{
    const QString first = AIConnect::makeExtensionBundle();
    const QString second = AIConnect::makeExtensionBundle();
    const QString folder = QFileInfo(first).absolutePath();
    EXPECT_NE(folder, QFileInfo(second).absolutePath());
    // The expected parent has its symbolic links resolved, so the bundle path must come back
    // resolved too.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(home.path(u"tmp"_s)).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(u"orlatch-mcpb-"_s));

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask keeps the setuid, setgid and sticky bits, so the mode must be exactly 0700: full
    // access for the owner and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    AIConnect::removeWorkFolder(first);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(second));

    // A bundle path that is not one of ours removes nothing.
    const QString other = home.path(u"keep/Orlatch.mcpb"_s);
    // The file name is that of a real bundle, but the folder lacks the orlatch-mcpb- prefix, so
    // the name alone must not be enough to delete it.
    writeFile(other, "x");
    AIConnect::removeWorkFolder(other);
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(AIConnectBundle, ZipEntriesOfEveryKindReadBack)
{
    QByteArray noise(4096, Qt::Uninitialized);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = char(generator.bounded(256));
    const std::vector<ZipArchive::Entry> entries{
        {u"empty.txt"_s, {}},
        {u"noise.bin"_s, noise},              // stored: deflating it gains nothing
        {u"说明.md"_s, QByteArray(5000, 'a')},  // deflated, with a UTF-8 name
    };
    const QString path = home.path(u"t.zip"_s);
    ZipArchive::write(path, entries);
    EXPECT_EQ(unzip({u"-tq"_s, path}).status, 0);
    // unzip lists names in archive order, so this pins the order of the entries as well as the
    // UTF-8 name.
    EXPECT_EQ(unzip({u"-Z1"_s, path}).out, u"empty.txt\nnoise.bin\n说明.md\n"_s.toUtf8());
    for (const auto& e : entries)
        EXPECT_EQ(unzip({u"-p"_s, path, e.name}).out, e.data) << e.name.toStdString();
}
