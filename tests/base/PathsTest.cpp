#include "base/Paths.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(Paths, ExpandTilde)
{
    const QTemporaryDir dir;
    const QString home = dir.path();
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home));
    // A user every system knows, whose home is not $HOME here.
    const passwd* root = ::getpwnam("root");
    ASSERT_NE(root, nullptr);
    const QString theirs = QFile::decodeName(root->pw_dir);

    const std::pair<QString, QString> cases[] = {
        {u"~"_s, home},
        {u"~/"_s, home + u"/"_s},
        {u"~/Notes/a b.m4a"_s, home + u"/Notes/a b.m4a"_s},
        {u"~root"_s, theirs},
        {u"~root/Lib"_s, theirs + u"/Lib"_s},
        {u"~no-such-user-here/x"_s, u"~no-such-user-here/x"_s},
        {u"~~/x"_s, u"~~/x"_s},
        {u" ~/x"_s, u" ~/x"_s},  // only a leading tilde
        {u"/srv/~/x"_s, u"/srv/~/x"_s},
        {u"Notes/~"_s, u"Notes/~"_s},
        {u""_s, u""_s},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(Paths::expandTilde(path), expected) << path.toStdString();
}
