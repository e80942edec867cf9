#include "base/FileError.h"
#include "base/PrivateTemp.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/Testing.h"

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class PrivateTempTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.path(u"run"_s));
        QDir().mkpath(home.path(u"tmp"_s));
        qputenv("TMPDIR", QFile::encodeName(home.path(u"tmp"_s)));
    }

    TempHome home;
    ScopedEnv runtime{"XDG_RUNTIME_DIR"};
    ScopedEnv tmp{"TMPDIR"};
    const QString shared = home.path(u"tmp/orlatch-"_s) + QString::number(::getuid());
    const QString own = home.path(u".cache/orlatch"_s);
};

QFileDevice::Permissions othersMay(const QString& path)
{
    return QFileInfo(path).permissions()
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

}  // namespace

TEST_F(PrivateTempTest, InTheRuntimeFolderElseInTheUsersCacheFolder)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path(u"run"_s)));
    EXPECT_EQ(PrivateTemp::folder(), home.path(u"run/orlatch"_s));
    EXPECT_EQ(PrivateTemp::folder(), home.path(u"run/orlatch"_s));  // found again
    EXPECT_EQ(othersMay(home.path(u"run/orlatch"_s)), QFileDevice::Permissions());

    for (const QByteArray& none : {QByteArray(), QFile::encodeName(home.path(u"gone"_s))}) {
        qputenv("XDG_RUNTIME_DIR", none);
        EXPECT_EQ(PrivateTemp::folder(), own);
        EXPECT_EQ(othersMay(own), QFileDevice::Permissions());
    }
}

TEST_F(PrivateTempTest, ANameAnotherUserTookInTheSharedFolderIsNoHindrance)
{
    qunsetenv("XDG_RUNTIME_DIR");
    // What another local user could make first: the old name, open to all, or a file.
    QDir().mkpath(shared);
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    EXPECT_EQ(PrivateTemp::folder(), own);
    QDir().rmdir(shared);
    writeFile(shared, "x");
    EXPECT_EQ(PrivateTemp::folder(), own);
    EXPECT_FALSE(QFileInfo(shared).isDir());
}

TEST_F(PrivateTempTest, RefusesWhatSomeoneElseCouldHavePutInItsPlace)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString elsewhere = home.path(u"elsewhere"_s);
    QDir().mkpath(elsewhere);
    QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const std::function<void()> cases[] = {
        [&] {  // a folder others may enter
            QDir().mkpath(own);
            QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        },
        [&] { QFile::link(elsewhere, own); },  // a link to a private folder
        [&] { writeFile(own, "x"); },           // a file
    };
    for (const auto& plant : cases) {
        plant();
        EXPECT_THROW(PrivateTemp::folder(), FileError);
        QFile::remove(own);
        QDir(own).removeRecursively();
        QDir().rmdir(own);
    }
    EXPECT_EQ(PrivateTemp::folder(), own);  // once the way is clear
}
