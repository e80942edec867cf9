/*
 * Tests importing media from a link, from reading pasted text to the finished download. The
 * LinkImportTexts cases check plain string functions. The LinkImportTest cases run a shell script
 * in place of yt-dlp: a local HTTP peer serves the script and its checksum list, installTool()
 * fetches it, and download() runs it as a child process. The script takes the target folder from
 * the -o argument and is steered through the environment, so STANDIN_MODE has to be set before
 * download() starts it.
 */
#include "exchange/LinkImport.h"

#include "support/Await.h"
#include "support/HttpPeer.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using LinkImport::LinkError;

namespace {

// A stand-in downloader: what it does is chosen by STANDIN_MODE; it writes its
// arguments to STANDIN_ARGS.
const QByteArray standin = R"(#!/bin/sh
printf '%s\n' "$@" > "$STANDIN_ARGS"
out=""
while [ $# -gt 0 ]; do
  case "$1" in -o) out="$2"; shift;; --) shift; break;; esac
  shift
done
folder=$(dirname "$out")
echo "[download] Destination: $folder/talk.m4a"
echo "[download]  42.5% of 1.00MiB"
echo "[download] 100% of 1.00MiB"
case "$STANDIN_MODE" in
  ok) echo sound > "$folder/talk.m4a"; echo "$folder/talk.m4a";;
  outside) echo sound > "$folder/../elsewhere.m4a"; echo "$folder/../elsewhere.m4a";;
  link) ln -s /etc/passwd "$folder/talk.m4a"; echo "$folder/talk.m4a";;
  missing) echo "$folder/talk.m4a";;
  unsupported) echo "WARNING: hm" >&2; echo "ERROR: Unsupported URL: $1" >&2; exit 1;;
  hang) sleep 30;;
  crash) kill -9 $$;;
esac
exit 0
)";

// Members are built in declaration order and destroyed in reverse. home must exist before args
// asks it for a path, and peer goes first on the way out, while the sums its handler reads is
// still alive.
class LinkImportTest : public ::testing::Test {
protected:
    LinkImportTest()
        : peer([this](const HttpRequest& r) {
              // sums is read when a request arrives, not when the peer is built, so a test can
              // replace the list and the next install sees the new one.
              if (r.path == "/dl/SHA2-256SUMS")
                  return HttpReply::text(200, sums, "text/plain");
              if (r.path == "/dl/yt-dlp_linux")
                  return HttpReply::text(200, standin, "application/octet-stream");
              return HttpReply::text(404, "");
          })
    {
        // The right digest is in upper case, so an install succeeds only if case is ignored. The
        // second line is a decoy whose file name merely begins with the wanted one; its digest
        // matches nothing served here.
        sums = QCryptographicHash::hash(standin, QCryptographicHash::Sha256).toHex().toUpper() +
               "  yt-dlp_linux\n" + QByteArray(64, 'a') + "  yt-dlp_linux.zip\n";
    }

    QString release() const { return peer.base() + u"/dl/"_s; }
    QString folder() const { return home.path(u"download/run"_s); }

    TempHome home;
    ScopedEnv args{"STANDIN_ARGS", home.path(u"args.txt"_s).toUtf8()};
    QByteArray sums;
    HttpPeer peer;
};

TEST(LinkImportTexts, FailuresProgressAndChecksumLines)
{
    struct Failure {
        QString stderrText, message;
    };
    // The known phrases are found behind a "[generic]" tag and on a later line too. An unknown
    // error is shown with the words after "ERROR: ", leaving the warning line out, and empty
    // output gives the bare sentence.
    for (const Failure& c : std::vector<Failure>{
             {u"ERROR: [generic] Unsupported URL: https://x.test/"_s, u"这个网址不支持导入。换成视频本身的页面地址试试。"_s},
             {u"ERROR: Sign in to confirm you're not a bot"_s,
              u"这个网站要求登录才能下载，没法直接从链接导入。可以先在网站上下载，再把文件拖进来。"_s},
             {u"ERROR: HTTP Error 404"_s, u"这个视频打不开（可能已删除或不在你的地区）。"_s},
             {u"network trouble\nERROR: Private video"_s,
              u"这是私享或会员专属的视频，没法从链接导入。可以先在网站上下载，再把文件拖进来。"_s},
             {u"WARNING: a\nERROR: something odd happened"_s, u"下载没有成功：something odd happened"_s},
             {QString(), u"下载没有成功。"_s},
         })
        EXPECT_EQ(LinkImport::failureMessage(c.stderrText), c.message) << c.stderrText.toStdString();

    // EXPECT_EQ compares doubles exactly; 42.5 / 100 rounds to the same double as the literal
    // 0.425.
    EXPECT_EQ(LinkImport::progressOf(u"[download]  42.5% of 3MiB"_s), 0.425);
    EXPECT_EQ(LinkImport::progressOf(u"[download] 100% of 3MiB"_s), 1.0);
    // A line needs both the [download] tag and a percentage: this one lacks the number, the next
    // one the tag.
    EXPECT_EQ(LinkImport::progressOf(u"[download] Destination: /a/b.m4a"_s), std::nullopt);
    EXPECT_EQ(LinkImport::progressOf(u"[info] 50%"_s), std::nullopt);

    // Two other names begin with yt-dlp_linux, so the name must match to its end. The matching
    // digest EF56 comes back in lower case.
    const QByteArray list = "ab12  yt-dlp_linux.zip\nCD34  yt-dlp_linux_aarch64\nEF56  yt-dlp_linux\n";
    EXPECT_EQ(LinkImport::expectedDigest(list), u"ef56"_s);
    EXPECT_EQ(LinkImport::expectedDigest("ab12  yt-dlp_linux.zip\n"), std::nullopt);
    // The name is right here but the digest is not readable hex, which counts as no digest at all.
    EXPECT_EQ(LinkImport::expectedDigest("\xff\xfe  yt-dlp_linux\n"), std::nullopt);

    const QStringList args = LinkImport::arguments(QUrl(u"https://v.test/-rf"_s), u"/tmp/d"_s);
    // The positions matter: the output template sits at 9, and the URL comes last, behind "--", so
    // that it cannot be taken for an option. The .80B in the template limits the title to 80
    // bytes.
    ASSERT_EQ(args.size(), 15);
    EXPECT_EQ(args[9], u"/tmp/d/%(title).80B.%(ext)s"_s);
    EXPECT_EQ(args[13], u"--"_s);
    EXPECT_EQ(args[14], u"https://v.test/-rf"_s);
}

TEST(LinkImportTexts, LinksInPastedText)
{
    struct Case {
        QString text;
        QStringList links;
    };
    // A bare host gets https, while an explicit http is kept. Chinese and Latin punctuation both
    // end a link, and links come back in the order of the text. The third case yields nothing: no
    // dot in the host, or a scheme other than http and https.
    for (const Case& c : std::vector<Case>{
             // One page three times: full, bare, in brackets.
             {u"https://v.test/watch?v=1，v.test/watch?v=1 (https://v.test/watch?v=1)"_s, {u"https://v.test/watch?v=1"_s}},
             {u"see v.test/watch?v=1 now"_s, {u"https://v.test/watch?v=1"_s}},
             {u"word localhost:8080/x ftp://files.test/a http://nodot/x"_s, {}},
             {u"「a.test」、b.test/p"_s, {u"https://a.test"_s, u"https://b.test/p"_s}},
             {u"<https://x.test/a>,'http://y.test/b'\n[z.test]"_s,
              {u"https://x.test/a"_s, u"http://y.test/b"_s, u"https://z.test"_s}},
         }) {
        QStringList found;
        for (const QUrl& url : LinkImport::links(c.text))
            found.append(url.toString());
        EXPECT_EQ(found, c.links) << c.text.toStdString();
    }
}

TEST_F(LinkImportTest, AWrongChecksumInstallsNothing)
{
    // The first list names the right file with a wrong digest, the second has no line for it. Both
    // must end as toolDownload and leave no file at ownTool().
    for (const QByteArray& list : {QByteArray(64, 'b') + "  yt-dlp_linux\n", QByteArray("no lines for us\n")}) {
        sums = list;
        try {
            await(LinkImport::installTool(release()));
            ADD_FAILURE() << "installed";
        } catch (const LinkError& e) {
            EXPECT_EQ(e.kind(), LinkError::Kind::toolDownload);
        }
        EXPECT_FALSE(QFile::exists(LinkImport::ownTool()));
    }
    // The .invalid domain is reserved and never resolves, so no real server can answer. Only the
    // type of the error is checked, not its kind.
    EXPECT_THROW(await(LinkImport::installTool(u"http://example.invalid/dl/"_s)), LinkError);
}

TEST_F(LinkImportTest, TheOwnCopyIsCheckedBeforeEachRun)
{
    const QString tool = await(LinkImport::installTool(release()));
    EXPECT_EQ(tool, LinkImport::ownTool());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(tool).constData(), &info), 0);
    // Masking with 0777 drops the file type bits. What remains must let the owner read, write and
    // run the tool and give nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(LinkImport::ownToolIsSound());
    // A copy installed on the system may be found instead, so the answer is certain only on a
    // machine that has neither of these two.
    if (!QFileInfo::exists(u"/usr/local/bin/yt-dlp"_s) && !QFileInfo::exists(u"/usr/bin/yt-dlp"_s)) {
        EXPECT_EQ(LinkImport::existingTool(), tool);
    }

    const ScopedEnv mode("STANDIN_MODE", "ok");
    std::vector<double> seen;
    const QString file = await(LinkImport::download(QUrl(u"https://v.test/watch?v=1"_s), folder(), tool,
                                                    [&](double f) { seen.push_back(f); }));
    EXPECT_EQ(file, QFileInfo(folder() + u"/talk.m4a"_s).canonicalFilePath());
    // The script prints three progress lines, but "Destination" carries no percentage, so the
    // callback runs twice.
    EXPECT_EQ(seen, (std::vector<double>{0.425, 1.0}));
    EXPECT_EQ(readFile(home.path(u"args.txt"_s)).split('\n').at(14), "https://v.test/watch?v=1");

    // A changed copy never runs.
    QFile::remove(home.path(u"args.txt"_s));
    {
        // The added line would leave the script fully working, so only a check of its content can
        // stop it. With args.txt removed beforehand, the file's absence afterwards shows that the
        // script was not started, not merely that the download failed.
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\necho changed\n");
    }
    EXPECT_FALSE(LinkImport::ownToolIsSound());
    EXPECT_THROW(await(LinkImport::download(QUrl(u"https://v.test/a"_s), folder(), tool, {})), LinkError);
    EXPECT_FALSE(QFile::exists(home.path(u"args.txt"_s)));
}

TEST_F(LinkImportTest, DownloadOutcomes)
{
    const QString tool = home.path(u"bin/yt-dlp"_s);
    writeFile(tool, standin);
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        QByteArray mode;
        LinkError::Kind kind;
        QString text;
    };
    // The first three modes exit with status 0, so the error must come from checking the reported
    // path: a file beside the folder, a link that leads out of it, and a path where nothing
    // exists. An empty text means the message is not compared.
    const std::vector<Case> cases = {
        {"outside", LinkError::Kind::noFile, {}},
        {"link", LinkError::Kind::noFile, {}},
        {"missing", LinkError::Kind::noFile, u"下载结束了，但没找到下载好的文件。"_s},
        {"unsupported", LinkError::Kind::failed, u"这个网址不支持导入。换成视频本身的页面地址试试。"_s},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, so that a file or link from it cannot decide this
        // one.
        QDir(folder()).removeRecursively();
        const ScopedEnv mode("STANDIN_MODE", c.mode);
        try {
            await(LinkImport::download(QUrl(u"https://v.test/a"_s), folder(), tool, {}));
            ADD_FAILURE() << c.mode.toStdString();
        } catch (const LinkError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.mode.toStdString();
            if (!c.text.isEmpty()) {
                EXPECT_EQ(e.userText(), c.text);
            }
        }
    }

    // Stopped by the caller: cancelled. Dying on its own: a failure, which the worker reports.
    struct Stop {
        QByteArray mode;
        bool cancel;
        LinkError::Kind kind;
    };
    // hang would sleep for 30 seconds, so the cancel callback has to end it. crash kills itself
    // with a signal while the callback keeps answering false, which must not be reported as
    // cancelled.
    for (const Stop& c : {Stop{"hang", true, LinkError::Kind::cancelled}, Stop{"crash", false, LinkError::Kind::failed}}) {
        const ScopedEnv mode("STANDIN_MODE", c.mode);
        try {
            await(LinkImport::download(QUrl(u"https://v.test/a"_s), folder(), tool, {},
                                       [cancel = c.cancel] { return cancel; }));
            ADD_FAILURE() << "finished";
        } catch (const LinkError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.mode.toStdString();
        }
    }
}

TEST_F(LinkImportTest, OnlyTheOwnCopyGetsOld)
{
    writeFile(LinkImport::ownTool(), "x");
    QFile f(LinkImport::ownTool());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime now = QDateTime::currentDateTime();
    // Three days are 3 × 86,400 = 259,200 seconds. This age is 30 seconds over and the next one
    // 100 seconds under, which leaves a slow run some time before the younger file crosses the
    // limit. setFileTime() needs the file open.
    ASSERT_TRUE(f.setFileTime(now.addSecs(-259'230), QFileDevice::FileModificationTime));
    EXPECT_TRUE(LinkImport::isOutdated(LinkImport::ownTool()));
    ASSERT_TRUE(f.setFileTime(now.addSecs(-259'100), QFileDevice::FileModificationTime));
    EXPECT_FALSE(LinkImport::isOutdated(LinkImport::ownTool()));
    EXPECT_FALSE(LinkImport::isOutdated(u"/usr/local/bin/yt-dlp"_s));
}

}  // namespace
