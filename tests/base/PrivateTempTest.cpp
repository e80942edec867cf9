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
};

QFileDevice::Permissions othersMay(const QString& path)
{
    return QFileInfo(path).permissions()
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

}  // namespace

TEST_F(PrivateTempTest, InTheRuntimeFolderElseTheUsersOwnInTheSharedOne)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path(u"run"_s)));
    EXPECT_EQ(PrivateTemp::folder(), home.path(u"run/orlatch"_s));
    EXPECT_EQ(PrivateTemp::folder(), home.path(u"run/orlatch"_s));  // found again
    EXPECT_EQ(othersMay(home.path(u"run/orlatch"_s)), QFileDevice::Permissions());

    for (const QByteArray& none : {QByteArray(), QFile::encodeName(home.path(u"gone"_s))}) {
        qputenv("XDG_RUNTIME_DIR", none);
        EXPECT_EQ(PrivateTemp::folder(), shared);
        EXPECT_EQ(othersMay(shared), QFileDevice::Permissions());
    }
}

TEST_F(PrivateTempTest, RefusesWhatSomeoneElseCouldHavePutInItsPlace)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString elsewhere = home.path(u"elsewhere"_s);
    QDir().mkpath(elsewhere);
    QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const std::function<void()> cases[] = {
        [&] {  // a folder others may enter
            QDir().mkpath(shared);
            QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        },
        [&] { QFile::link(elsewhere, shared); },  // a link to a private folder
        [&] { writeFile(shared, "x"); },           // a file
    };
    for (const auto& plant : cases) {
        plant();
        EXPECT_THROW(PrivateTemp::folder(), FileError);
        QFile::remove(shared);
        QDir(shared).removeRecursively();
        QDir().rmdir(shared);
    }
    EXPECT_EQ(PrivateTemp::folder(), shared);  // once the way is clear
}
