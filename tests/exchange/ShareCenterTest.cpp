/*
 * Drives ShareCenter through sharing, updating, stopping and syncing a report page, with a real
 * session store and settings file and an HTTP service on 127.0.0.1. The fixture hands Host and
 * Dialogs to the center; tests set their fields to choose answers, then read back what was shown,
 * copied, opened or logged. The service address lives in the settings, so requests reach
 * SharePeer, which keeps them for checking. The page text includes Host's content, so going from
 * v1 to v2 makes a shared page stale. Table tests clear the record before each row, since a shared
 * recording would only have its link copied.
 */
#include "exchange/ShareCenter.h"
#include "exchange/ShareHost.h"
#include "SharePeer.h"

#include "base/Settings.h"
#include "library/SessionStore.h"
#include "support/Await.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The app's side: a real library in a private home; the page is a small
// rendering of what the report page would carry.
class Host : public ShareHost {
public:
    explicit Host(SessionStore& store) : store_(store) {}

    SessionStore& store() override { return store_; }
    // An empty optional stands for a report that cannot be read. The address slot holds "-" until
    // there is an address, so the page before the first upload and the page that carries its own
    // address are different texts with different digests. The stale checks rest on that.
    std::optional<QString> sharedPage(const QString& id, const QString& site,
                                      const std::optional<QString>& address) override
    {
        if (!readable)
            return std::nullopt;
        return QStringLiteral("<html>%1|%2|%3|%4</html>").arg(id, site, address.value_or(QStringLiteral("-")), content);
    }
    bool reportIsChinese(const QString&) override { return chinese; }
    QString reportStamp(const QString&) override { return content; }
    bool reportReadable(const QString&) override { return readable; }
    void startReport(const QString&) override
    {
        // A start is counted even when startsJob is false; running then stays false and no look
        // will ever produce a report.
        ++reportStarts;
        running = startsJob;
    }
    // Looking is what moves the job on: looks 1 and 2 return true, the third clears running, sets
    // readable from jobMakesReport and returns false. Nothing here sets looks back, so a test that
    // starts another job must zero it first.
    bool reportRunning(const QString&) override
    {
        // The job ends with a report after a few looks.
        if (running && ++looks >= 3) {
            running = false;
            readable = jobMakesReport;
        }
        return running;
    }
    std::optional<QString> reportError(const QString&) override { return error; }
    void log(const QString& line) override { logLines.append(line); }

    bool readable = true;
    bool chinese = true;
    bool startsJob = true;
    bool jobMakesReport = true;
    bool running = false;
    int looks = 0;
    int reportStarts = 0;
    std::optional<QString> error;
    QString content = QStringLiteral("v1");
    QStringList logLines;

private:
    SessionStore& store_;
};

// Answers each question at once from a preset flag and records what was asked, so no test waits
// for a user. Title and text are joined into one string, by a line break for questions and by a
// colon for failures; expected values in the tests are built the same way.
class Dialogs : public ShareDialogs {
public:
    QCoro::Task<bool> explain(QString title, QString text) override
    {
        asked.append(title + u'\n' + text);
        co_return acceptExplanation;
    }
    QCoro::Task<bool> confirmStop(QString title, QString) override
    {
        // The text is dropped here, so tests can compare the list with the bare title.
        asked.append(title);
        co_return acceptStop;
    }
    QCoro::Task<bool> linkCopied(QString title, QString text) override
    {
        asked.append(title + u'\n' + text);
        co_return openInBrowser;
    }
    void showFailure(QString title, QString message) override { failures.append(title + u':' + message); }
    void copyText(const QString& text) override { clipboard = text; }
    void openAddress(const QString& address) override { opened.append(address); }

    bool acceptExplanation = true;
    bool acceptStop = true;
    bool openInBrowser = true;
    QStringList asked, failures, opened;
    QString clipboard;
};

class ShareCenterTest : public ::testing::Test {
protected:
    // The center is already built when this body runs, so it has to pick up the address set here
    // afterwards. Tests that change the address midway rely on the same thing.
    ShareCenterTest()
    {
        settings.set(QStringLiteral("OrlatchShareBase"), peer.base());
        meta = store.create(RecordingKind::online, QStringLiteral("zh_CN"));
        // The Chinese text and the slash must arrive unchanged in the title of the create request.
        meta.title = QStringLiteral("周会 / 预算");
        store.save(meta);
        id = meta.id;
    }

    QString shareFile() const { return store.file(QStringLiteral("share.json"), id); }
    // Renders with the host's content at the time of the call, so an expected page must be
    // computed before content changes again. It dereferences the optional, so host.readable must
    // be true.
    QString page(const std::optional<QString>& address) { return *host.sharedPage(id, peer.base(), address); }
    // Leaves the recording shared and the list of questions empty, so later checks on asked see
    // only new ones. The ASSERT returns from this helper alone; it does not end the test that
    // called it.
    void shareOnce()
    {
        await(center.share(id));
        ASSERT_TRUE(center.record(id));
        dialogs.asked.clear();
    }
    // Counts over the whole life of the peer, uploads by shareOnce() included, so a test that
    // wants a difference takes the number beforehand.
    int count(const QByteArray& method) const
    {
        return int(std::count_if(peer.requests().begin(), peer.requests().end(),
                                 [&](const HttpRequest& r) { return r.method == method; }));
    }

    // The order of these members matters. They are built from top to bottom: home before the store
    // and settings kept in it, and host, dialogs and settings before the center that is given
    // them. They are destroyed the other way round, so the center goes first.
    TempHome home;
    SessionStore store{home.path(QStringLiteral("Sessions"))};
    Settings settings{home.path(QStringLiteral("settings.json"))};
    SharePeer peer;
    Host host{store};
    Dialogs dialogs;
    ShareCenter center{host, dialogs, settings};
    SessionMeta meta;
    QString id;
};

TEST_F(ShareCenterTest, ShareUploadsThePageThenThePageWithItsOwnAddress)
{
    await(center.share(id));

    ASSERT_EQ(peer.requests().size(), 2u);
    const HttpRequest& created = peer.requests()[0];
    EXPECT_EQ(created.method, "POST");
    EXPECT_EQ(created.path, "/api/share");
    // The token comes with the reply to this request, so there is none to send yet.
    EXPECT_FALSE(created.hasHeader("Authorization"));
    EXPECT_EQ(created.header("Content-Type"), "application/json");
    const QByteArray device = created.header("X-Orlatch-Device");
    EXPECT_EQ(device.size(), 36);
    EXPECT_EQ(device, device.toLower());
    const QJsonObject first = QJsonDocument::fromJson(created.body).object();
    EXPECT_EQ(first.value(u"html"_s).toString(), page(std::nullopt));
    EXPECT_EQ(first.value(u"title"_s).toString(), QStringLiteral("周会 / 预算"));
    EXPECT_EQ(first.value(u"lang"_s).toString(), u"zh"_s);

    // The page's address is known only from the reply to the POST, so the page that names its own
    // address has to follow in a PUT, with the token from that reply and the same device header.
    const HttpRequest& updated = peer.requests()[1];
    EXPECT_EQ(updated.method, "PUT");
    EXPECT_EQ(updated.path, "/api/share/p1");
    EXPECT_EQ(updated.header("Authorization"), "Bearer tok-p1");
    EXPECT_EQ(updated.header("X-Orlatch-Device"), device);
    EXPECT_EQ(QJsonDocument::fromJson(updated.body).object().value(u"html"_s).toString(), page(peer.urlOf(u"p1"_s)));

    const auto stored = ShareFile::read(shareFile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, u"p1"_s);
    EXPECT_EQ(stored->url, peer.urlOf(u"p1"_s));
    EXPECT_EQ(stored->token, u"tok-p1"_s);
    EXPECT_EQ(stored->views, 0);
    // The digest belongs to the page uploaded last, the one with its address. Rendering the page
    // again gives the same digest, which is why isStale() is false below.
    EXPECT_EQ(stored->digest, pageDigest(page(peer.urlOf(u"p1"_s))));
    EXPECT_EQ(stored->digest.size(), 64);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(shareFile()).constData(), &info), 0);
    // Owner only, because the file holds the token with which a page can be replaced or deleted.
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(center.record(id), stored);
    EXPECT_FALSE(center.isStale(id));

    EXPECT_EQ(dialogs.clipboard, peer.urlOf(u"p1"_s));
    EXPECT_EQ(dialogs.opened, QStringList{peer.urlOf(u"p1"_s)});
    // The explanation comes first and names the host without its port; the copied link comes
    // second, followed by a blank line.
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(dialogs.asked[0].startsWith(QStringLiteral("在线分享网页报告？\n报告会上传到 127.0.0.1，")));
    EXPECT_TRUE(dialogs.asked[1].startsWith(QStringLiteral("链接已复制\n") + peer.urlOf(u"p1"_s) + u"\n\n"_s));
    EXPECT_TRUE(dialogs.failures.isEmpty());
    EXPECT_TRUE(center.busy().isEmpty());
    EXPECT_TRUE(settings.boolValue(QStringLiteral("OrlatchShareExplained"), false));

    // Shared already: the link is copied again, nothing else happens.
    dialogs.clipboard.clear();
    await(center.share(id));
    EXPECT_EQ(dialogs.clipboard, peer.urlOf(u"p1"_s));
    EXPECT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(dialogs.asked.size(), 2);
}

TEST_F(ShareCenterTest, DecliningTheExplanationChangesNothingAndAsksAgain)
{
    dialogs.acceptExplanation = false;
    await(center.share(id));
    // The second call shows that a refusal is not remembered: two calls, two questions.
    await(center.share(id));
    EXPECT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_FALSE(QFile::exists(shareFile()));
    // The key itself must be absent. Reading its value with a default of false could not tell that
    // from a stored false.
    EXPECT_FALSE(settings.contains(QStringLiteral("OrlatchShareExplained")));
}

TEST_F(ShareCenterTest, WhenTheSecondUploadFailsThePageIsStale)
{
    peer.fault = [](const HttpRequest& r) -> std::optional<HttpReply> {
        // The POST still gets the service's own answer, so a page and a token exist by the time
        // the PUT fails.
        if (r.method == "PUT")
            return HttpReply::text(500, "{}");
        return std::nullopt;
    };
    await(center.share(id));
    ASSERT_TRUE(center.record(id));
    // The record keeps the digest of what the service really holds, the page with "-" in the
    // address slot. Rendered now, the page has its address, the digests differ, and the page
    // counts as stale. The user still gets the link and sees no failure.
    EXPECT_EQ(center.record(id)->digest, pageDigest(page(std::nullopt)));
    EXPECT_TRUE(center.isStale(id));
    EXPECT_TRUE(dialogs.failures.isEmpty());
    EXPECT_EQ(dialogs.clipboard, peer.urlOf(u"p1"_s));
}

TEST_F(ShareCenterTest, APageAddressThatIsNotHttpsIsNotOpened)
{
    // This changes the address the service hands out for the page, not the address of the service.
    // The link is copied all the same; only opening it depends on https, even though openInBrowser
    // is true.
    peer.urlScheme = QStringLiteral("http");
    await(center.share(id));
    EXPECT_EQ(dialogs.clipboard, peer.urlOf(u"p1"_s));
    EXPECT_TRUE(dialogs.opened.isEmpty());
}

TEST_F(ShareCenterTest, AMissingReportIsMadeFirst)
{
    struct Case {
        bool startsJob, makesReport;
        std::optional<QString> error;
        QString failure;  // empty: shared
    };
    // An error text from the host is shown as it is; a job that ends with neither report nor error
    // gets a general message. The last row never has a running job, which has a message of its
    // own.
    const std::vector<Case> cases = {
        {true, true, std::nullopt, {}},
        {true, false, std::nullopt, QStringLiteral("报告没有整理成，没法分享。")},
        {true, false, QStringLiteral("模型没有回答"), QStringLiteral("模型没有回答")},
        {false, false, std::nullopt, QStringLiteral("现在没法整理报告：这条录音还有别的整理在进行，等它做完再试。")},
    };
    // A job takes three looks to end, so the time between looks decides how long each row lasts.
    center.reportPoll = std::chrono::milliseconds(10);
    for (const Case& c : cases) {
        center.setRecord(std::nullopt, id);
        dialogs.failures.clear();
        // A row that succeeded has left readable true and looks at 3. With looks kept, the next
        // job would end at its first look, since 4 >= 3.
        host.readable = false;
        host.looks = 0;
        host.startsJob = c.startsJob;
        host.jobMakesReport = c.makesReport;
        host.error = c.error;
        const int starts = host.reportStarts;
        await(center.share(id));
        EXPECT_EQ(host.reportStarts, starts + 1);
        EXPECT_TRUE(center.busy().isEmpty());
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(center.record(id));
            EXPECT_TRUE(dialogs.failures.isEmpty());
        } else {
            EXPECT_FALSE(center.record(id));
            EXPECT_EQ(dialogs.failures, QStringList{QStringLiteral("分享没有成功:") + c.failure});
        }
    }
}

TEST_F(ShareCenterTest, UpdateFailuresTellTheUserOrTheLog)
{
    struct Case {
        HttpReply reply;
        QString shown;
        bool keepsRecord;
    };
    // The service's own error text is preferred, as in the 500 row; the HTML body of the 502
    // offers none, so the status is named instead. A 404 keeps the record while a 410 drops it.
    // The last row has a good status but no views, so it is a failure too; its wording is left
    // unchecked.
    const std::vector<Case> cases = {
        {HttpReply::text(500, R"({"error":"页面太大了"})"), QStringLiteral("页面太大了"), true},
        {HttpReply::text(502, "<html>bad gateway</html>", "text/html"),
         QStringLiteral("网站返回了错误（502）。稍后再试。"), true},
        {HttpReply::text(404, "{}"), QStringLiteral("这个链接已经不在了。"), true},
        {HttpReply::text(410, "{}"), QStringLiteral("这个链接已经不在了（可能被下架）。需要的话重新分享一次。"), false},
        {HttpReply::text(200, R"({"count":3})"), {}, true},
    };
    for (const bool quiet : {false, true}) {
        for (const Case& c : cases) {
            // The fault of the row before would answer the uploads of shareOnce() as well, so it
            // has to go first.
            peer.fault = nullptr;
            // With the record gone, share() uploads again. The peer hands out the same id p1 each
            // time, so the new page replaces the old one and its views start at 0.
            center.setRecord(std::nullopt, id);
            shareOnce();
            const ShareRecord before = *center.record(id);
            host.content = QStringLiteral("v2");
            dialogs.failures.clear();
            host.logLines.clear();
            peer.fault = [&](const HttpRequest&) { return std::optional<HttpReply>(c.reply); };

            await(center.update(id, quiet));

            EXPECT_EQ(center.record(id).has_value(), c.keepsRecord);
            EXPECT_EQ(QFile::exists(shareFile()), c.keepsRecord);
            if (c.keepsRecord) {
                // The whole record is compared, digest included: a failed update must not claim
                // that the v2 page was uploaded.
                EXPECT_EQ(*center.record(id), before);
            }
            const bool gone = !c.keepsRecord;
            if (!quiet) {
                ASSERT_EQ(dialogs.failures.size(), 1);
                if (!c.shown.isEmpty()) {
                    EXPECT_EQ(dialogs.failures[0], QStringLiteral("分享没有成功:") + c.shown);
                }
                EXPECT_TRUE(host.logLines.isEmpty());
            } else {
                EXPECT_TRUE(dialogs.failures.isEmpty());
                // A quiet failure leaves one log line. A 410 is the exception: the record goes and
                // nothing is logged.
                EXPECT_EQ(host.logLines.size(), gone ? 0 : 1);
                if (!gone) {
                    EXPECT_TRUE(host.logLines[0].startsWith(QStringLiteral("share sync: ")));
                }
            }
            EXPECT_TRUE(center.busy().isEmpty());
            // The next row has to share v1 again, so that v2 is a change for it too.
            host.content = QStringLiteral("v1");
        }
    }
}

TEST_F(ShareCenterTest, UpdateStoresTheNewDigestAndViews)
{
    shareOnce();
    // Set at the peer only; the reply to a PUT carries the views, which is how the update can
    // learn the 7.
    peer.pages[u"p1"_s].views = 7;
    host.content = QStringLiteral("v2");
    EXPECT_TRUE(center.isStale(id));
    await(center.update(id, false));
    EXPECT_EQ(center.record(id)->views, 7);
    EXPECT_EQ(center.record(id)->digest, pageDigest(page(peer.urlOf(u"p1"_s))));
    EXPECT_EQ(ShareFile::read(shareFile()), center.record(id));
    EXPECT_FALSE(center.isStale(id));
}

TEST_F(ShareCenterTest, AServiceThatCannotBeReachedGetsTheConnectionText)
{
    shareOnce();
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // finds nobody listening.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // The page was shared at the old address; the new one applies from the next request on.
    settings.set(QStringLiteral("OrlatchShareBase"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    host.content = QStringLiteral("v2");
    await(center.update(id, false));
    EXPECT_EQ(dialogs.failures,
              QStringList{QStringLiteral("分享没有成功:连不上 ") + ShareCenter::defaultHost() + QStringLiteral("。检查网络后再试。")});
    EXPECT_TRUE(center.record(id));
}

TEST_F(ShareCenterTest, StopDeletesTheRecordOnlyWhenThePageIsGone)
{
    struct Case {
        std::optional<HttpReply> reply;  // none: the service's own answer
        bool stopped;
        QString shown;
    };
    // Two answers end the sharing: the service's own 204 and a 410. After a 404 or a 500 the
    // record stays, and with it the token needed to try again.
    const std::vector<Case> cases = {
        {std::nullopt, true, {}},
        {HttpReply::text(410, "{}"), true, {}},
        {HttpReply::text(404, "{}"), false, QStringLiteral("这个链接已经不在了。")},
        {HttpReply::text(500, R"({"error":"稍后"})"), false, QStringLiteral("稍后")},
    };
    for (const Case& c : cases) {
        peer.fault = nullptr;
        center.setRecord(std::nullopt, id);
        shareOnce();
        dialogs.failures.clear();
        if (c.reply)
            peer.fault = [&](const HttpRequest&) { return c.reply; };
        await(center.stop(id, true));
        EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("停止分享在线报告？")});
        EXPECT_EQ(peer.requests().back().method, "DELETE");
        EXPECT_EQ(peer.requests().back().header("Authorization"), "Bearer tok-p1");
        EXPECT_EQ(QFile::exists(shareFile()), !c.stopped);
        EXPECT_EQ(center.record(id).has_value(), !c.stopped);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(dialogs.failures.isEmpty());
        } else {
            EXPECT_EQ(dialogs.failures, QStringList{QStringLiteral("分享没有成功:") + c.shown});
        }
    }

    // Declined: no request.
    peer.fault = nullptr;
    dialogs.acceptStop = false;
    const size_t sent = peer.requests().size();
    // The last row could not stop the page, so its record is still there, and share() would send
    // nothing. The fault was cleared above for the same reason: its 500 would make this upload
    // fail.
    center.setRecord(std::nullopt, id);
    shareOnce();
    await(center.stop(id, true));
    // The two are the POST and the PUT of shareOnce(); a DELETE would make it three.
    EXPECT_EQ(peer.requests().size(), sent + 2);
    EXPECT_TRUE(center.record(id));
}

TEST_F(ShareCenterTest, RefreshViewsFollowsTheService)
{
    struct Case {
        std::optional<HttpReply> reply;
        qint64 views;
        bool takenDown;
        bool shared;
        bool written;
    };
    // Views that are still 0 cause no write, while 12 is stored. A page flagged as taken down
    // loses its record although the status is 200, just as with a 410. A 404 or a 500 changes
    // nothing.
    const std::vector<Case> cases = {
        {std::nullopt, 0, false, true, false},
        {std::nullopt, 12, false, true, true},
        {std::nullopt, 12, true, false, true},
        {HttpReply::text(404, "{}"), 0, false, true, false},
        {HttpReply::text(410, "{}"), 0, false, false, true},
        {HttpReply::text(500, "{}"), 0, false, true, false},
    };
    for (const Case& c : cases) {
        peer.fault = nullptr;
        center.setRecord(std::nullopt, id);
        shareOnce();
        peer.pages[u"p1"_s].views = c.views;
        peer.pages[u"p1"_s].takenDown = c.takenDown;
        if (c.reply)
            peer.fault = [&](const HttpRequest&) { return c.reply; };
        // Taken after shareOnce(), so that only the refresh can account for a difference.
        const qint64 revision = center.revision();
        await(center.refreshViews(id));
        EXPECT_EQ(peer.requests().back().method, "GET");
        EXPECT_EQ(center.record(id).has_value(), c.shared);
        EXPECT_EQ(QFile::exists(shareFile()), c.shared);
        EXPECT_EQ(center.revision() != revision, c.written);
        if (c.shared) {
            EXPECT_EQ(ShareFile::read(shareFile())->views, c.views);
        }
        EXPECT_TRUE(dialogs.failures.isEmpty());
    }
}

TEST_F(ShareCenterTest, DeleteOnlineStopsThePageAndLeavesTheFile)
{
    shareOnce();
    // The call is not awaited, so the test watches its effect at the peer: first the request, then
    // the page leaving the map.
    center.deleteOnline(id);
    ASSERT_TRUE(waitUntil([&] { return count("DELETE") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return peer.pages.isEmpty(); }));
    // Unlike stop(), this keeps share.json even once the service has removed the page.
    EXPECT_TRUE(QFile::exists(shareFile()));
    EXPECT_TRUE(center.busy().isEmpty());
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

TEST_F(ShareCenterTest, ReportChangesEndInOneQuietUpdateWhenThePageDiffers)
{
    // Has to be set before the first reportChanged(), and must be long enough for syncPending() to
    // be seen as true right after it.
    center.syncDelay = std::chrono::milliseconds(300);
    shareOnce();
    const int puts = count("PUT");

    // No change to the page: no upload.
    center.reportChanged(id);
    ASSERT_TRUE(center.syncPending(id));
    // Both conditions are needed: the delay may be over while the update it led to is still
    // running, and the count would then be taken too early.
    ASSERT_TRUE(waitUntil([&] { return !center.syncPending(id) && center.busy().isEmpty(); }));
    EXPECT_EQ(count("PUT"), puts);

    host.content = QStringLiteral("v2");
    center.reportChanged(id);
    // Two changes within the 300 ms are answered by a single upload.
    center.reportChanged(id);
    ASSERT_TRUE(waitUntil([&] { return count("PUT") == puts + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !center.syncPending(id) && center.busy().isEmpty(); }));
    // Counted again once all is idle, so that a second upload following the first would show.
    EXPECT_EQ(count("PUT"), puts + 1);
    EXPECT_EQ(center.record(id)->digest, pageDigest(page(peer.urlOf(u"p1"_s))));

    // A page gone meanwhile: the record goes, without a word.
    peer.pages.clear();
    // The emptied map alone would give a 404, which keeps the record; it takes a 410 to remove it.
    peer.fault = [](const HttpRequest&) { return std::optional<HttpReply>(HttpReply::text(410, "{}")); };
    host.content = QStringLiteral("v3");
    center.reportChanged(id);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(shareFile()); }));
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

TEST_F(ShareCenterTest, BaseAddressesAndRecordIdsShapeTheRequestPath)
{
    struct Case {
        QString base;  // %1: the peer's base
        QString recordId;
        QByteArray createPath, updatePath;  // empty: nothing may be sent
    };
    // A slash at the end of the base is not doubled. In the third row the peer has no /svc path
    // and answers 400, so no page is made. In the fourth the id becomes a single path component: /
    // turns into %2F, ? into %3F and # into %23. Unencoded, it would change the path and begin a
    // query.
    const std::vector<Case> cases = {
        {QStringLiteral("%1"), QStringLiteral("p1"), "/api/share", "/api/share/p1"},
        {QStringLiteral("%1/"), QStringLiteral("p1"), "/api/share", "/api/share/p1"},
        {QStringLiteral("%1/svc"), QStringLiteral("../x?y#z"), "/svc/api/share", {}},
        {QStringLiteral("%1"), QStringLiteral("../x?y#z"), "/api/share", "/api/share/..%2Fx%3Fy%23z"},
    };
    for (const Case& c : cases) {
        center.setRecord(std::nullopt, id);
        settings.set(QStringLiteral("OrlatchShareBase"), c.base.arg(peer.base()));
        peer.nextId = c.recordId;
        // Requests pile up over the rows, so the first one of this row sits at index before.
        const size_t before = peer.requests().size();
        await(center.share(id));
        ASSERT_GT(peer.requests().size(), before);
        EXPECT_EQ(peer.requests()[before].path, c.createPath);
        if (!c.updatePath.isEmpty()) {
            ASSERT_EQ(peer.requests().size(), before + 2);
            EXPECT_EQ(peer.requests()[before + 1].path, c.updatePath);
        }
    }

    // Only https, or plain http to 127.0.0.1: anything else fails before a request.
    const QString port = QString::number(QUrl(peer.base()).port());
    // The port is the peer's own, so localhost is refused for its spelling and not because nobody
    // listens there. The last address has the right scheme but no host.
    for (const QString& base : {QStringLiteral("http://localhost:") + port, QStringLiteral("ftp://127.0.0.1:") + port,
                                QStringLiteral("not an address"), QStringLiteral("https://")}) {
        center.setRecord(std::nullopt, id);
        dialogs.failures.clear();
        settings.set(QStringLiteral("OrlatchShareBase"), base);
        const size_t before = peer.requests().size();
        await(center.share(id));
        EXPECT_EQ(peer.requests().size(), before) << base.toStdString();
        EXPECT_EQ(dialogs.failures, QStringList{QStringLiteral("分享没有成功:分享网站的地址不能用：要以 https:// 开头。")});
        EXPECT_FALSE(center.record(id));
    }
}

TEST_F(ShareCenterTest, ShareFileNeedsAllItsKeys)
{
    // The values go in as id, url, token, digest, views and sharedAt, while the encoded keys come
    // out in alphabetical order.
    ShareRecord r{QStringLiteral("a"), QStringLiteral("https://x/a"), QStringLiteral("t"), QString(64, u'0'), 3,
                  QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc())};
    const QByteArray text = ShareFile::encode(r);
    // The exact bytes are fixed: two spaces of indent, a space on both sides of the colon, slashes
    // not escaped, the time in UTC with a Z, and no line break at the end.
    EXPECT_EQ(text, "{\n  \"digest\" : \"" + QByteArray(64, '0') +
                        "\",\n  \"id\" : \"a\",\n  \"sharedAt\" : \"2025-03-01T09:30:00Z\",\n  \"token\" : \"t\",\n"
                        "  \"url\" : \"https://x/a\",\n  \"views\" : 3\n}");
    EXPECT_EQ(ShareFile::decode(text), r);
    for (const char* key : {"id", "url", "token", "digest", "views", "sharedAt"}) {
        QJsonObject o = QJsonDocument::fromJson(text).object();
        o.remove(QString::fromLatin1(key));
        EXPECT_FALSE(ShareFile::decode(QJsonDocument(o).toJson())) << key;
    }
    QJsonObject wrong = QJsonDocument::fromJson(text).object();
    // The text "3" is refused, not converted to the number 3.
    wrong[u"views"_s] = QStringLiteral("3");
    EXPECT_FALSE(ShareFile::decode(QJsonDocument(wrong).toJson()));

    // A stored file without "views" is not shared.
    QJsonObject partial = QJsonDocument::fromJson(text).object();
    partial.remove(QStringLiteral("views"));
    // Nothing has been shared in this test, so record() can only go by the file on disk and has to
    // turn it down.
    writeFile(shareFile(), QJsonDocument(partial).toJson());
    EXPECT_FALSE(center.record(id));
}

TEST_F(ShareCenterTest, TheDeviceIdentifierIsKept)
{
    // A value already in the settings is sent as it stands, with its capitals and its space; only
    // a generated one has the form checked in the first test.
    settings.set(QStringLiteral("OrlatchShareDevice"), QStringLiteral("Any Form"));
    host.chinese = false;
    await(center.share(id));
    // With no requests the loop below would pass without checking anything.
    ASSERT_FALSE(peer.requests().empty());
    for (const HttpRequest& r : peer.requests())
        EXPECT_EQ(r.header("X-Orlatch-Device"), "Any Form");
    EXPECT_EQ(QJsonDocument::fromJson(peer.requests()[0].body).object().value(u"lang"_s).toString(), u"en"_s);
}

}  // namespace
