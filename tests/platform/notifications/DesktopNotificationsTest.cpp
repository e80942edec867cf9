#include "platform/desktop/DesktopNotifications.h"

#include "NotificationServer.h"

#include "support/Testing.h"

#include <QDBusMessage>
#include <QtCore/qtestsupport_core.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// NotificationBus supplies the bus, the server and the app's connection; the fixture adds the
// object under test on top.
class DesktopNotificationsTest : public ::testing::Test, protected NotificationBus {
protected:
    void SetUp() override
    {
        // An ASSERT inside the helper leaves only the helper, so the wrapper is needed to stop
        // here as well.
        ASSERT_NO_FATAL_FAILURE(startNotifications());
        ASSERT_TRUE(connection->isConnected());
        notifications = std::make_unique<DesktopNotifications>(*connection);
    }

    void TearDown() override
    {
        // Goes first, while the connection it was built on still exists.
        notifications.reset();
        stopNotifications();
    }

    // Waits for at least n recorded calls. A recorded call has reached the server, but its answer
    // may not be back in the app yet.
    bool callsReach(size_t n) { return QTest::qWaitFor([&] { return server->calls().size() >= n; }, 10'000); }

    std::unique_ptr<DesktopNotifications> notifications;
};

}  // namespace

TEST_F(DesktopNotificationsTest, PostsTheNoticeAsTheDesktopExpectsIt)
{
    // The fields are the identifier, the title, the body and the user info handed back on a click.
    notifications->post({u"summary-2025-03-01_093000"_s, u"总结好了"_s, u"周会"_s, {}});
    ASSERT_TRUE(callsReach(1));
    const auto& call = server->calls().front();
    EXPECT_EQ(call.appName, u"Orlatch"_s);
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, u"总结好了"_s);
    EXPECT_EQ(call.body, u"周会"_s);
    EXPECT_TRUE(call.actions.contains(u"default"_s));  // so a click comes back
    EXPECT_EQ(call.hints.value(u"desktop-entry"_s).toString(), u"orlatch"_s);
    EXPECT_EQ(call.hints.value(u"urgency"_s).toInt(), 1);
    EXPECT_EQ(call.hints.value(u"sound-name"_s).toString(), u"message-new-instant"_s);
    EXPECT_EQ(call.expireTimeout, -1);
}

TEST_F(DesktopNotificationsTest, ABodyIsEscapedForAServerThatReadsMarkup)
{
    const QString title = u"Q&A <team> 1 < 2"_s;
    notifications->post({u"plain"_s, u"总结好了"_s, title, {}});
    ASSERT_TRUE(callsReach(1));
    EXPECT_EQ(server->calls().back().body, title);  // read as it stands

    server->setCapabilities({u"actions"_s, u"body"_s, u"body-markup"_s, u"sound"_s});
    // A second object, made after the change, so that its question at start gets the new list.
    DesktopNotifications markup(*connection);
    markup.post({u"markup"_s, title, title, {}});
    ASSERT_TRUE(callsReach(2));
    // Each special character is escaped once: "<team>" becomes "&lt;team&gt;", with no second pass
    // over the new ampersands.
    EXPECT_EQ(server->calls().back().body, u"Q&amp;A &lt;team&gt; 1 &lt; 2"_s);
    EXPECT_EQ(server->calls().back().summary, title);  // the summary is never markup
}

// A server that starts after the app (or takes the name over) is asked what it
// reads before a notice goes to it; one that cannot say gets the body escaped.
TEST(DesktopNotificationsLater, AServerThatComesLaterIsAskedWhatItReads)
{
    const QString body = u"<b>x</b><img src=x> & 1"_s;
    const QString escaped = u"&lt;b&gt;x&lt;/b&gt;&lt;img src=x&gt; &amp; 1"_s;
    const struct {
        const char* server;
        // No value stands for a server that answers the question with an error.
        std::optional<QStringList> capabilities;
        QString shown;
    } cases[] = {
        {"reads markup", QStringList{u"body"_s, u"body-markup"_s}, escaped},
        {"reads none", QStringList{u"body"_s}, body},
        {"cannot say", std::nullopt, escaped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // A bus of its own for each case, so the name has no owner when the app connects.
        PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        QDBusConnection app = bus.connect(u"app"_s);
        {
            // The inner scope ends this object and the server before the app's connection is
            // closed.
            DesktopNotifications notifications(app);
            // The question at start found no server: its answer is in once a later call's is.
            app.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                    u"org.freedesktop.DBus"_s, u"GetId"_s));
            // Lets the app take in the failed answer before a server appears.
            QCoreApplication::processEvents();

            NotificationServer later(bus);
            ASSERT_TRUE(later.isRegistered());
            // In time although the server is already registered: its slots run only once the wait
            // below turns the event loop.
            if (c.capabilities)
                later.setCapabilities(*c.capabilities);
            else
                later.failCapabilities();
            ASSERT_TRUE(QTest::qWaitFor([&] { return later.capabilityQueries() > 0; }, 10'000));
            // The question is counted when the server receives it, so the answer may still be on
            // its way. The notice must come out right even then.
            notifications.post({u"summary-a"_s, u"总结好了"_s, body, {}});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !later.calls().empty(); }, 10'000));
            EXPECT_EQ(later.calls().back().body, c.shown);
        }
        // Qt keeps connections by name for the whole program. Without this, the next round's "app"
        // would get the connection to the bus that is gone.
        QDBusConnection::disconnectFromBus(app.name());
    }
}

TEST_F(DesktopNotificationsTest, TheSameIdentifierReplacesOthersStandBeside)
{
    notifications->post({u"summary-a"_s, u"one"_s, {}, {}});
    notifications->post({u"summary-a"_s, u"two"_s, {}, {}});
    notifications->post({u"paused-a"_s, u"three"_s, {}, {}});
    ASSERT_TRUE(callsReach(3));
    // The calls may come in either order: "two" waits for the answer to "one".
    const auto call = [&](const QString& summary) {
        if (const auto* c = server->find(summary))
            return *c;
        // A missing call fails the test and yields an empty record, so the comparisons below go on
        // without a null pointer.
        ADD_FAILURE() << "no call " << summary.toStdString();
        return NotificationServer::Call{};
    };
    EXPECT_EQ(call(u"one"_s).replacesId, 0u);
    EXPECT_EQ(call(u"two"_s).replacesId, call(u"one"_s).answeredId);
    EXPECT_EQ(call(u"three"_s).replacesId, 0u);
    EXPECT_NE(call(u"three"_s).answeredId, call(u"one"_s).answeredId);
}

TEST_F(DesktopNotificationsTest, ANoticePostedBeforeTheFirstWasAnsweredStillReplacesIt)
{
    // Three posts in one go: the server has not named the first when the others come.
    notifications->post({u"summary-a"_s, u"one"_s, {}, {}});
    notifications->post({u"summary-a"_s, u"two"_s, {}, {}});
    notifications->post({u"summary-a"_s, u"three"_s, {}, {}});
    // Two calls are enough: "two" may be skipped when "three" overtakes it while both wait for the
    // first answer. What counts is that "three" comes last.
    ASSERT_TRUE(callsReach(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->calls().back().summary == u"three"_s; }, 10'000));
    const auto& calls = server->calls();
    // The server keeps the id of a replaced notice, so every later call names the first one's id,
    // whether or not "two" was sent.
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].replacesId, calls[0].answeredId);
    EXPECT_LE(calls.size(), 3u);
}

TEST_F(DesktopNotificationsTest, AClickHandsBackItsNoticesUserInfo)
{
    std::vector<QVariantMap> clicks;
    QObject::connect(notifications.get(), &DesktopNotifications::clicked,
                     [&](const QVariantMap& info) { clicks.push_back(info); });
    notifications->post({u"summary-a"_s, u"one"_s, {}, {{u"session"_s, u"a"_s}}});
    notifications->post({u"summary-b"_s, u"two"_s, {}, {{u"session"_s, u"b"_s}}});
    ASSERT_TRUE(callsReach(2));
    // Wait for the answers too, so both ids are known.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Repeated at each turn of the wait, since a click that arrives before the app knows the
        // id is lost. More than one may get through, so only the first is examined.
        server->click(server->calls()[1].answeredId);
        QCoreApplication::processEvents();
        return !clicks.empty();
    }, 10'000));
    EXPECT_EQ(clicks.front().value(u"session"_s).toString(), u"b"_s);
}

TEST_F(DesktopNotificationsTest, OtherActionsAndOtherProgramsNoticesAreNotClicks)
{
    int clicks = 0;
    QObject::connect(notifications.get(), &DesktopNotifications::clicked, [&] { ++clicks; });
    notifications->post({u"summary-a"_s, u"one"_s, {}, {{u"session"_s, u"a"_s}}});
    ASSERT_TRUE(callsReach(1));
    const uint ours = server->calls()[0].answeredId;
    // The bus keeps one sender's signals in order, which is why the valid click can close the
    // series and a count of one proves the other two were ignored.
    server->click(ours + 100);               // someone else's notice
    server->click(ours, u"snooze"_s);        // not the default action
    server->click(ours);                     // ours, and last: once it arrives the others have too
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }, 10'000));
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopNotificationsTest, AClosedNoticeIsPostedAfreshAndNoLongerClickable)
{
    int clicks = 0;
    QObject::connect(notifications.get(), &DesktopNotifications::clicked, [&] { ++clicks; });
    notifications->post({u"summary-a"_s, u"one"_s, {}, {{u"session"_s, u"a"_s}}});
    ASSERT_TRUE(callsReach(1));
    const uint id = server->calls()[0].answeredId;
    server->close(id);
    server->click(id);
    // The second marker leaves only once the first one's answer is in, and that
    // answer came after the closing and the click.
    notifications->post({u"summary-b"_s, u"marker"_s, {}, {}});
    notifications->post({u"summary-b"_s, u"marker again"_s, {}, {}});
    ASSERT_TRUE(callsReach(3));
    // Posted only after the markers, since before the closing was taken in it would still have
    // replaced the old notice.
    notifications->post({u"summary-a"_s, u"two"_s, {}, {}});
    ASSERT_TRUE(callsReach(4));
    EXPECT_EQ(server->calls()[3].summary, u"two"_s);
    // Zero asks for a new notice: the closed id was forgotten although the identifier is the same.
    EXPECT_EQ(server->calls()[3].replacesId, 0u);
    EXPECT_EQ(clicks, 0);
}
