/*
 * Tests the update check from version parsing up to the alert a user sees. A checker fetches
 * latest.json from a local server, decodes it, stores the answer and the time of the check, and
 * offers the release if it is newer than the running version and was not dismissed. check() and
 * checkIfDue() work quietly, while checkNow() also presents an alert, which the fixture records.
 * The base address, the last answer and the update state live in the shared Settings, so a test
 * stores them before it creates the checker or starts the check that should see them.
 */
#include "services/UpdateChecker.h"

#include "base/Settings.h"
#include "services/AppVersion.h"
#include "services/RecordingPrefs.h"
#include "services/UpdateSite.h"
#include "support/TempHome.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTimeZone>
#include <QUrlQuery>
#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

#include <memory>

using namespace Qt::StringLiterals;
namespace Keys = RecordingPrefs::Keys;

namespace {

// The update site as the test plays it, on 127.0.0.1 at a port of its own.
class FeedServer {
public:
    // The handler reads body and status when a request comes in, so a test can change them between
    // two checks. It captures this, so the server object must stay where it is.
    FeedServer()
    {
        server_.route(u"/download/latest.json"_s, [this](const QHttpServerRequest& request) {
            ++requests;
            accept = request.value("Accept");
            return QHttpServerResponse("application/json", body, status);
        });
        // Without a port number the system picks a free one. listen() returns 0 on failure, which
        // isListening() reports.
        port_ = server_.listen(QHostAddress::LocalHost);
    }

    QString base() const { return u"http://127.0.0.1:"_s + QString::number(port_); }
    bool isListening() const { return port_ != 0; }

    QByteArray body;
    QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;
    // Counts requests for the feed path, which is how tests see that a check was shared or did not
    // happen.
    int requests = 0;
    QByteArray accept;

private:
    QHttpServer server_;
    quint16 port_ = 0;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(feed.isListening());
        // Points the checker at the local server. This has to happen before a check, or the
        // request would go to the address otherwise configured.
        Settings::standard().set(UpdateSite::baseKey, feed.base());
    }

    // Builds a checker that shows no dialog: the presenter records the alert and answers with the
    // index of the last button, 2 of three or 0 of one. The presenter captures the fixture, so the
    // checker must not outlive it. Building a second checker plays the next start of the app.
    std::unique_ptr<UpdateChecker> checker()
    {
        auto c = std::make_unique<UpdateChecker>();
        c->setAlertPresenter([this](const UpdateChecker::Alert& alert) {
            alerts.push_back(alert);
            return int(alert.buttons.size()) - 1;  // the last button only closes the alert
        });
        return c;
    }

    // The summary goes in as raw JSON, so a text needs its own quotes and the default is a plain
    // null. Line breaks and spaces matter, because tests compare the stored answer byte for byte.
    static QByteArray release(const QByteArray& version, const QByteArray& summary = "null")
    {
        return "{\n  \"version\": \"" + version + "\",\n  \"date\": \"2026-01-05\",\n  \"title\": null,\n"
               "  \"summary\": " + summary + "\n}\n";
    }

    // Declared first, so the home exists before the other members and is destroyed after them.
    TempHome home;
    FeedServer feed;
    std::vector<UpdateChecker::Alert> alerts;
};

}  // namespace

// A version has two to four parts, and leading zeros are dropped, so 01.2 gives 1 and 2. The
// refused texts cover too few and too many parts, an empty part, letters, a space, signs, a number
// beyond 64 bits and a digit outside ASCII.
TEST(AppVersion, Parse)
{
    EXPECT_EQ(AppVersion::parse(u"01.2"_s), (QList<qint64>{1, 2}));
    EXPECT_EQ(AppVersion::parse(u"1.2.3.4"_s), (QList<qint64>{1, 2, 3, 4}));
    for (const QString& bad : {u"2"_s, u"1.2.3.4.5"_s, u"1..2"_s, u"1.2a"_s, u"v1.2"_s, u"1.2 "_s, u""_s, u"1.-2"_s,
                               u"1.+2"_s, u"1.99999999999999999999"_s, u"1.٢"_s})
        EXPECT_EQ(AppVersion::parse(bad), std::nullopt) << bad.toStdString();
}

TEST(AppVersion, IsNewer)
{
    EXPECT_TRUE(AppVersion::isNewer(u"1.2.0.1"_s, u"1.2"_s));
    EXPECT_FALSE(AppVersion::isNewer(u"1.2"_s, u"1.2.0"_s));
    EXPECT_FALSE(AppVersion::isNewer(u"1.2.0"_s, u"1.2"_s));
    EXPECT_TRUE(AppVersion::isNewer(u"2.0"_s, u"1.99.99"_s));
    // Parts are compared as numbers. As texts, 1.10 would sort before 1.9.
    EXPECT_TRUE(AppVersion::isNewer(u"1.10"_s, u"1.9"_s));
    EXPECT_FALSE(AppVersion::isNewer(u"1.9"_s, u"1.10"_s));
    EXPECT_FALSE(AppVersion::isNewer(u"9.0"_s, u"0"_s));  // a version that does not parse compares false
    // Tests below repeat this number in feeds and alert texts, so they have to change together
    // with it.
    EXPECT_EQ(AppVersion::current(), u"0.1.0"_s);
}

TEST(LatestRelease, WhatCountsAsARelease)
{
    const auto r = LatestRelease::decode(R"({"version":"1.5","date":"2025-02-01","title":"T","summary":null})");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (LatestRelease{u"1.5"_s, u"2025-02-01"_s, u"T"_s, std::nullopt}));
    // Version and date are required. The date needs two-digit fields and must exist in the
    // calendar, which rules out February 30. An optional field of the wrong type, like the summary
    // 3, spoils the whole release.
    for (const QByteArray& bad : {
             QByteArray(R"({"version":"1.5","date":"2025-2-1"})"),
             QByteArray(R"({"version":"1.5","date":"2025-02-30"})"),
             QByteArray(R"({"version":"1.5"})"),
             QByteArray(R"({"version":"1.5a","date":"2025-02-01"})"),
             QByteArray(R"({"version":1.5,"date":"2025-02-01"})"),
             QByteArray(R"({"version":"1.5","date":"2025-02-01","summary":3})"),
             QByteArray(R"(["1.5"])"),
             QByteArray("<html>"),
         })
        EXPECT_EQ(LatestRelease::decode(bad), std::nullopt) << bad.toStdString();
}

TEST(UpdateState, TheDayRule)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    // Without a recorded check the next one is due at once.
    EXPECT_TRUE(UpdateState{}.isDue(now));
    // A day is 86,400 seconds and the limit is inclusive: one second less is not due, the exact
    // day is.
    EXPECT_FALSE((UpdateState{now.addSecs(-86'399), std::nullopt}).isDue(now));
    EXPECT_TRUE((UpdateState{now.addSecs(-86'400), std::nullopt}).isDue(now));
    EXPECT_TRUE((UpdateState{now.addDays(1), std::nullopt}).isDue(now));  // the clock was set back
}

TEST(UpdateState, StoredForm)
{
    const QDateTime at(QDate(2001, 1, 2), QTime(0, 0, 1), QTimeZone::utc());
    const UpdateState state{at, u"1.5"_s};
    const QJsonObject json = state.toJson().toObject();
    // One full day and one second after the start of 2001: 86,400 + 1.
    EXPECT_EQ(json.value(u"lastCheck"_s).toDouble(), 86'401.0);  // seconds since 2001-01-01
    EXPECT_EQ(json.value(u"dismissed"_s).toString(), u"1.5"_s);
    EXPECT_EQ(UpdateState::fromJson(state.toJson()), state);
    // Fields without a value are left out and not written as null.
    EXPECT_EQ(UpdateState{}.toJson(), QJsonValue(QJsonObject{}));
    // Unreadable state becomes the empty state, so the next check is due again. The number 1e300
    // has the right type but lies far outside the range of a date.
    for (const QJsonValue& bad : {QJsonValue(u"x"_s), QJsonValue(QJsonObject{{u"lastCheck"_s, u"today"_s}}),
                                  QJsonValue(QJsonObject{{u"lastCheck"_s, 1e300}})})
        EXPECT_EQ(UpdateState::fromJson(bad), UpdateState{});
}

TEST(UpdateChecker, AnOfferSkipsTheDismissedTextOnly)
{
    const LatestRelease r150{u"1.5.0"_s, u"2025-02-01"_s, {}, {}};
    const LatestRelease r15{u"1.5"_s, u"2025-02-01"_s, {}, {}};
    const UpdateState skipped{std::nullopt, u"1.5"_s};
    // The dismissal is compared as text, not as a version. 1.5 was skipped, so 1.5 is not offered,
    // but 1.5.0 is, although both count as equal versions.
    EXPECT_EQ(UpdateChecker::offered(r15, u"1.4"_s, skipped), std::nullopt);
    EXPECT_EQ(UpdateChecker::offered(r150, u"1.4"_s, skipped), r150);
    EXPECT_EQ(UpdateChecker::offered(r15, u"1.5"_s, {}), std::nullopt);
    EXPECT_EQ(UpdateChecker::offered(std::nullopt, u"1.4"_s, {}), std::nullopt);
}

TEST(SupportMail, ANewMailWithVersionAndSystem)
{
    TempHome home;
    const auto url = SupportMail::url(u"0.1.0"_s, u"Debian GNU/Linux 12 (bookworm)"_s);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), u"mailto"_s);
    EXPECT_EQ(url->path(), UpdateSite::defaultSupport);
    const QUrlQuery query(*url);
    // Decoded fully, so the comparison is with the text a mail program would show and not with its
    // percent-encoded form.
    EXPECT_EQ(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Orlatch 0.1.0"_s);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded),
              u"\n\n\n—\nOrlatch 0.1.0\nDebian GNU/Linux 12 (bookworm)\n"_s);

    // A text with & or = stays one field.
    Settings::standard().set(UpdateSite::supportKey, u"help@example.org?cc=x@y.z"_s);
    // The address and both arguments contain separators. Left unencoded, the version 1&body=x
    // would add a field of its own, so exactly two items, subject and body, must remain.
    const QUrlQuery odd(*SupportMail::url(u"1&body=x"_s, u"a=b"_s));
    EXPECT_EQ(odd.queryItems().size(), 2);
}

TEST_F(UpdateCheckerTest, ANewerReleaseIsOfferedAndRemembered)
{
    feed.body = release("9.0", "\"新的导出\"");
    auto c = checker();
    // One second of slack, so a stored time that lost its fraction still passes the comparison
    // below.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto found = QCoro::waitFor(c->check());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, u"9.0"_s);
    EXPECT_EQ(found->summary, u"新的导出"_s);
    EXPECT_EQ(c->available(), found);
    EXPECT_EQ(feed.requests, 1);
    EXPECT_EQ(feed.accept, "application/json");
    EXPECT_EQ(Settings::standard().string(Keys::updateLatest)->toUtf8(), feed.body);  // byte for byte
    const auto lastCheck = UpdateState::load().lastCheck;
    ASSERT_TRUE(lastCheck);
    EXPECT_GE(*lastCheck, before);

    // The next start offers it from the stored answer, without asking.
    const auto next = checker();
    // The offer is there right after construction, read from the stored answer, and the request
    // count has not moved.
    EXPECT_EQ(next->available(), found);
    EXPECT_EQ(feed.requests, 1);
}

TEST_F(UpdateCheckerTest, TheSameVersionCountsAsACheckButOffersNothing)
{
    feed.body = release("0.1.0");
    auto c = checker();
    // check() returns the release it found even when there is nothing to offer, so its result and
    // available() answer different questions.
    EXPECT_TRUE(QCoro::waitFor(c->check()));
    EXPECT_EQ(c->available(), std::nullopt);
    EXPECT_TRUE(UpdateState::load().lastCheck);
}

TEST_F(UpdateCheckerTest, AMalformedFeedOrAFailureIsNotACheck)
{
    // A good answer from an earlier check. A failed check must leave it in place, which the loop
    // verifies after each case.
    Settings::standard().set(Keys::updateLatest, QString::fromUtf8(release("9.0")));
    struct Case {
        QByteArray body;
        QHttpServerResponse::StatusCode status;
    };
    // JSON that breaks off, a month that does not exist, and three valid bodies with a status
    // other than 200. The 203 shows that a success code alone is not enough.
    const Case cases[] = {
        {"{\"version\": \"9.0\"", QHttpServerResponse::StatusCode::Ok},
        {"{\"version\": \"9.0\", \"date\": \"2026-13-01\"}", QHttpServerResponse::StatusCode::Ok},
        {release("9.0"), QHttpServerResponse::StatusCode::InternalServerError},
        {release("9.0"), QHttpServerResponse::StatusCode::NotFound},
        {release("9.0"), QHttpServerResponse::StatusCode::NonAuthoritativeInformation},
    };
    for (const Case& c : cases) {
        feed.body = c.body;
        feed.status = c.status;
        // The local variable hides the fixture's method of the same name, hence the this.
        auto checker = this->checker();
        EXPECT_EQ(QCoro::waitFor(checker->check()), std::nullopt) << c.body.toStdString();
        EXPECT_EQ(UpdateState::load(), UpdateState{});
        EXPECT_EQ(Settings::standard().string(Keys::updateLatest)->toUtf8(), release("9.0"));
        // This starts a quiet check, and the check() that follows joins it. With the first check
        // that makes two requests per case, 10 for the five cases. Waiting for it also keeps the
        // request from running on into the next case.
        EXPECT_TRUE(checker->checkIfDue());  // still due
        QCoro::waitFor(checker->check());
    }
    EXPECT_EQ(feed.requests, 10);  // the quiet check's own request, joined by the next
}

TEST_F(UpdateCheckerTest, NobodyListeningIsNotACheckAndTheUserIsToldSo)
{
    // Listening briefly yields a port that was free a moment ago. After close() a connection to it
    // is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = u"http://127.0.0.1:"_s + QString::number(probe.serverPort());
    probe.close();
    Settings::standard().set(UpdateSite::baseKey, closed);
    auto c = checker();
    // The user asked, so the failure has to be shown. The alert names the host that could not be
    // reached, and no check is recorded.
    QCoro::waitFor(c->checkNow());
    EXPECT_EQ(UpdateState::load(), UpdateState{});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], (UpdateChecker::Alert{u"暂时查不到新版本"_s, u"连不上 127.0.0.1。检查一下网络，稍后再试。"_s,
                                               {u"好"_s}}));
}

TEST_F(UpdateCheckerTest, TwoChecksAtOnceShareOneRequest)
{
    feed.body = release("9.0");
    auto c = checker();
    auto first = c->check();
    // Started while the first is still in flight, so it waits for the same answer. Neither has
    // been waited for yet, which is why isChecking() must already be true.
    auto second = c->check();
    EXPECT_TRUE(c->isChecking());
    const auto a = QCoro::waitFor(first);
    const auto b = QCoro::waitFor(second);
    EXPECT_EQ(feed.requests, 1);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a);
    EXPECT_FALSE(c->isChecking());
}

TEST_F(UpdateCheckerTest, AQuietCheckRunsOnlyWhenDue)
{
    feed.body = release("9.0");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One second short of a day, so no check starts. The final count of one request confirms that
    // this call sent nothing.
    UpdateState{now.addSecs(-86'399), std::nullopt}.store();
    auto c = checker();
    EXPECT_FALSE(c->checkIfDue());

    UpdateState{now.addSecs(-86'401), std::nullopt}.store();
    EXPECT_TRUE(c->checkIfDue());
    // checkIfDue() reports only that a check was started, so the test waits for its outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->available().has_value(); }, 10'000));
    EXPECT_EQ(feed.requests, 1);
    EXPECT_FALSE(c->checkIfDue());  // just checked
}

TEST_F(UpdateCheckerTest, ASkippedVersionComesBackOnlyWhenTheUserAsks)
{
    feed.body = release("9.0", "\"更快了\"");
    auto c = checker();
    QCoro::waitFor(c->check());
    int changes = 0;
    // Connected after the first check, so the count covers the dismissal alone.
    QObject::connect(c.get(), &UpdateChecker::availableChanged, [&] { ++changes; });
    c->dismiss();
    EXPECT_EQ(c->available(), std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(UpdateState::load().dismissed, u"9.0"_s);

    // The release is fetched again, but the stored dismissal still holds it back.
    QCoro::waitFor(c->check());  // a quiet check finds it again but offers nothing
    EXPECT_EQ(c->available(), std::nullopt);

    // Asking by hand clears the dismissal, so the same version is offered again and the alert
    // appears. The presenter answers with the last button, which leaves the offer standing.
    QCoro::waitFor(c->checkNow());
    ASSERT_TRUE(c->available());
    EXPECT_EQ(UpdateState::load().dismissed, std::nullopt);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], (UpdateChecker::Alert{u"Orlatch 9.0 可以更新了"_s, u"更快了"_s,
                                               {u"下载新版"_s, u"看看更新了什么"_s, u"以后再说"_s}}));
}

TEST_F(UpdateCheckerTest, TheUsersCheckOnTheLatestVersion)
{
    // 0.1 and the running 0.1.0 are equal versions, so the user is told that nothing newer exists,
    // with the running version's own text.
    feed.body = release("0.1");
    auto c = checker();
    QCoro::waitFor(c->checkNow());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], (UpdateChecker::Alert{u"已经是最新版本"_s, u"你用的 Orlatch 0.1.0 就是最新版。"_s, {u"好"_s}}));
    // A release without a summary has an empty text.
    EXPECT_EQ(UpdateChecker::answer(LatestRelease{u"2.0"_s, u"2026-01-05"_s, {}, {}}, {}, u"1.0"_s).text, QString());
}

TEST_F(UpdateCheckerTest, AStoredAnswerThatNoLongerReadsOffersNothing)
{
    Settings::standard().set(Keys::updateLatest, u"{\"version\":"_s);
    // A broken stored answer must not stop the checker from being built. Each expectation here
    // creates a new checker, because stored values are read at construction.
    EXPECT_EQ(checker()->available(), std::nullopt);
    Settings::standard().set(Keys::updateLatest, QString::fromUtf8(release("9.0")));
    // The answer is readable now, but its version was dismissed, so it stays hidden.
    UpdateState{std::nullopt, u"9.0"_s}.store();
    EXPECT_EQ(checker()->available(), std::nullopt);
    // Unreadable state counts as empty and the dismissal is lost with it, so the stored release is
    // offered again.
    Settings::standard().set(Keys::updateState, u"garbage"_s);
    EXPECT_TRUE(checker()->available());
}
