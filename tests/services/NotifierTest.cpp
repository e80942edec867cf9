/*
 * Posts notices through a Notifier and checks what the test's notification server received and
 * which callback a click reaches. A post travels to the server asynchronously, so a test first
 * waits for the recorded call and then reads it. A click travels back from the server through
 * DesktopNotifications into onOpen or onOpenReport, and the fixture collects the ids in two
 * vectors. That route needs start() first, while respond() hands the notifier click data directly.
 */
#include "services/Notifier.h"

#include "core/AppLog.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/notifications/NotificationServer.h"
#include "support/Canaries.h"
#include "support/TempHome.h"

#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class NotifierTest : public ::testing::Test, protected NotificationBus {
protected:
    void SetUp() override
    {
        // The notifications have to be up before the next line dereferences connection. The macro
        // leaves SetUp if the helper fails, so nothing is built on a missing connection.
        ASSERT_NO_FATAL_FAILURE(startNotifications());
        desktop = std::make_unique<DesktopNotifications>(*connection);
        notifier = std::make_unique<Notifier>(*desktop);
        notifier->onOpen = [this](const QString& id) { opened.push_back(id); };
        notifier->onOpenReport = [this](const QString& id) { reports.push_back(id); };
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the notifier was built on desktop and desktop on the connection,
        // so the connection is given up last.
        notifier.reset();
        desktop.reset();
        stopNotifications();
    }

    // Runs the event loop for up to 10 seconds. It asks for at least n calls, so one call too many
    // still ends the wait.
    bool callsReach(size_t n) { return QTest::qWaitFor([&] { return server->calls().size() >= n; }, 10'000); }

    // Returns once every answer the server gave so far has reached the app: a
    // second post of one notice leaves only after the first one's answer is in.
    bool settle()
    {
        // A fresh session per call, sync1, sync2 and so on, gives the pair of posts below an
        // identifier of its own.
        const QString session = u"sync"_s + QString::number(++syncs);
        notifier->post(u"sync"_s, {}, session, false, u"sync"_s);
        notifier->post(u"sync again"_s, {}, session, false, u"sync"_s);
        return QTest::qWaitFor(
            [&] { return !server->calls().empty() && server->calls().back().summary == u"sync again"_s; }, 10'000);
    }

    const NotificationServer::Call& call(const QString& summary) const
    {
        // Throwing turns a missing notice into a failed test instead of a null dereference.
        if (const auto* c = server->find(summary))
            return *c;
        throw std::runtime_error("no such call");
    }

    bool clickAndWait(const QString& summary)
    {
        // The count is taken before the click and covers both vectors, so the wait ends for a
        // recording and for a report alike. The click needs the id the server answered with, which
        // is why tests call settle() first.
        const size_t before = opened.size() + reports.size();
        server->click(call(summary).answeredId);
        return QTest::qWaitFor([&] { return opened.size() + reports.size() > before; }, 10'000);
    }

    int syncs = 0;
    TempHome home;
    std::unique_ptr<DesktopNotifications> desktop;
    std::unique_ptr<Notifier> notifier;
    std::vector<QString> opened, reports;
};

}  // namespace

// A recording titled with a canary named in a notice: the desktop gets the title on
// one line, cut to a line's worth, and isolated from the words around it.
TEST_F(NotifierTest, ATitleNamedInANoticeIsIsolatedOnOneLineAndCut)
{
    // Each canary gets its own session, s0, s1 and so on. With a shared one the notices would
    // replace each other.
    for (qsizetype i = 0; i < canaries::all.size(); ++i)
        notifier->post(u"幻灯片提取好了"_s, u"「%1」找到 3 张。"_s.arg(Notifier::name(canaries::all[i])), u"s%1"_s.arg(i));
    ASSERT_TRUE(callsReach(size_t(canaries::all.size())));
    for (const auto& call : server->calls()) {
        const QString& body = call.body;
        SCOPED_TRACE(body.toStdString());
        // U+2068 opens a directional isolate and U+2069 closes it, so a right-to-left title cannot
        // reorder the words around it.
        ASSERT_TRUE(body.startsWith(u"「\u2068"_s) && body.endsWith(u"\u2069」找到 3 张。"_s));
        EXPECT_FALSE(body.contains(u'\n') || body.contains(u'\t'));
        // In UTF-16 units the limit is 60 for the title, 2 for the isolate marks and 9 for the
        // fixed text, 71 together.
        EXPECT_LE(body.size(), 60 + 2 + u"「」找到 3 张。"_s.size()) << "at most 60 characters of the title";
    }
    // A cut title keeps 59 characters and the ellipsis is the 60th. The index relies on longCJK
    // being the fifth canary.
    EXPECT_TRUE(server->calls()[4].body.contains(canaries::longCJK.left(59) + u"…"_s));
}

TEST_F(NotifierTest, APostReachesTheDesktopAndTheLog)
{
    notifier->post(u"总结好了"_s, u"周会"_s, u"2025-03-01_093000"_s);
    ASSERT_TRUE(callsReach(1));
    EXPECT_EQ(server->calls()[0].summary, u"总结好了"_s);
    EXPECT_EQ(server->calls()[0].body, u"周会"_s);
    // The file is read right away, so lines still waiting to be written have to go out first.
    AppLog::flush();
    EXPECT_TRUE(readFile(AppLog::folder() + u"/orlatch.log"_s)
                    .contains("notification (summary) 2025-03-01_093000: 总结好了"));
}

TEST_F(NotifierTest, OneKindOfOneRecordingReplacesItself)
{
    // Kind and session joined by a hyphen decide which notice a later one replaces.
    EXPECT_EQ(Notifier::identifier(u"summary"_s, u"2025-03-01_093000"_s), u"summary-2025-03-01_093000"_s);
    notifier->post(u"总结失败"_s, u"周会"_s, u"r1"_s);
    // The web report uses the summary kind: it replaces the summary notice of its recording.
    notifier->post(u"网页报告整理好了"_s, u"周会（点这里打开）"_s, u"r1"_s, true);
    notifier->post(u"录音已经暂停半小时了"_s, u"…"_s, u"r1"_s, false, u"paused"_s);
    notifier->post(u"总结好了"_s, u"别的"_s, u"r2"_s);
    ASSERT_TRUE(settle());
    // The second post carries the id the server gave to the first. The other two differ in kind or
    // in recording, so they go out with 0, which asks for a new notice.
    EXPECT_EQ(call(u"网页报告整理好了"_s).replacesId, call(u"总结失败"_s).answeredId);
    EXPECT_EQ(call(u"录音已经暂停半小时了"_s).replacesId, 0u);
    EXPECT_EQ(call(u"总结好了"_s).replacesId, 0u);
}

TEST_F(NotifierTest, AClickOpensTheRecordingOrItsReport)
{
    notifier->start();
    notifier->post(u"总结好了"_s, u"周会"_s, u"r1"_s);
    notifier->post(u"网页报告整理好了"_s, u"周会（点这里打开）"_s, u"r2"_s, true, u"report"_s);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(clickAndWait(u"总结好了"_s));
    ASSERT_TRUE(clickAndWait(u"网页报告整理好了"_s));
    EXPECT_EQ(opened, std::vector<QString>{u"r1"_s});
    EXPECT_EQ(reports, std::vector<QString>{u"r2"_s});
}

TEST_F(NotifierTest, TheHandlerRunsAfterTheClickWasAnswered)
{
    // The check right after the call shows that respond() puts the handler off instead of running
    // it inside the call.
    notifier->respond({{u"session"_s, u"r1"_s}});
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 30'000));
    EXPECT_EQ(opened.front(), u"r1"_s);
}

TEST_F(NotifierTest, AClickWithoutARecordingDoesNothing)
{
    // No data, a report flag without a session, and a session that is a number instead of a text.
    const QVariantMap infos[] = {
        {},
        {{u"report"_s, true}},
        {{u"session"_s, 42}, {u"report"_s, true}},
    };
    for (const QVariantMap& info : infos)
        notifier->respond(info);
    // A report flag that is not a boolean counts as false.
    notifier->respond({{u"session"_s, u"r9"_s}, {u"report"_s, u"yes"_s}});
    // The valid r9 was sent last and serves as a marker: once it has opened, the earlier answers
    // have had their turn, and r9 must stand alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 30'000));
    EXPECT_EQ(opened, std::vector<QString>{u"r9"_s});
    EXPECT_TRUE(reports.empty());
}

TEST_F(NotifierTest, ClicksAreNotRoutedBeforeStart)
{
    int seen = 0;
    // The test listens to the desktop's own signal, so it knows the click arrived although the
    // notifier passes nothing on.
    QObject::connect(desktop.get(), &DesktopNotifications::clicked, [&] { ++seen; });
    notifier->post(u"总结好了"_s, u"周会"_s, u"r1"_s);
    ASSERT_TRUE(settle());
    server->click(call(u"总结好了"_s).answeredId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen == 1; }, 10'000));
    // Gives a deferred handler the chance to run, since an empty list would prove little without
    // it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.empty());

    notifier->start();
    ASSERT_TRUE(clickAndWait(u"总结好了"_s));
    EXPECT_EQ(opened, std::vector<QString>{u"r1"_s});
}
