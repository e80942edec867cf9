#include "base/Paths.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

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

// Qt's own save dialog answers with what its name field holds joined onto its folder's path,
// as a URL without a scheme; a chosen file comes as a file URL.
TEST(Paths, AnsweredFileIsWhatWasTypedOrChosen)
{
    const QTemporaryDir dir;
    const QString home = dir.path();
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home));
    const QString folder = home + u"/Documents and 100%"_s;

    const std::pair<QUrl, QString> cases[] = {
        {QUrl::fromLocalFile(u"/srv/a #1.md"_s), u"/srv/a #1.md"_s},
        {QUrl(folder + u"/总结.md"_s), folder + u"/总结.md"_s},
        {QUrl(folder + u"//tmp/x y.md"_s), u"/tmp/x y.md"_s},
        {QUrl(folder + u"/~/z.md"_s), home + u"/z.md"_s},
        {QUrl(folder + u"/a #1?b.md"_s), folder + u"/a #1?b.md"_s},
        {QUrl(folder + u"/sub/../100% 总结.md"_s), folder + u"/100% 总结.md"_s},
        {QUrl(u"/elsewhere/w.md"_s), u"/elsewhere/w.md"_s},
        {QUrl(u"https://example.com/x.md"_s), {}},
        {QUrl(folder + u"/"_s), {}},
        {QUrl(), {}},
    };
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(Paths::answeredFile(answer, folder), expected) << answer.toString().toStdString();
}
