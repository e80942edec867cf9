#include "library/SessionGroups.h"

#include "core/L10n.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

SessionMeta recording(const QString& id, const QDateTime& createdAt)
{
    SessionMeta meta;
    meta.id = id;
    meta.createdAt = createdAt;
    return meta;
}

struct Titled {
    QString title;
    QStringList ids;
    bool operator==(const Titled&) const = default;
};

void PrintTo(const Titled& t, std::ostream* os)
{
    *os << t.title.toStdString() << ' ' << t.ids.join(u',').toStdString();
}

std::vector<Titled> titled(const std::vector<SessionGroups::Group>& groups)
{
    std::vector<Titled> out;
    for (const auto& group : groups) {
        QStringList members;
        for (const SessionMeta& meta : group.sessions)
            members.append(meta.id);
        out.push_back({group.title, members});
    }
    return out;
}

class SessionGroupsTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::useInterfaceLanguage(false); }

    const QTimeZone zone{QByteArrayLiteral("Asia/Shanghai")};
    QDateTime local(int month, int day, int hour, int minute) const
    {
        return QDateTime(QDate(2025, month, day), QTime(hour, minute), zone);
    }
};

}  // namespace

TEST_F(SessionGroupsTest, DayBoundsAroundNow)
{
    const QDateTime now = local(3, 10, 9, 0);
    const std::vector<SessionMeta> sessions{
        recording(u"earlier"_s, local(3, 2, 23, 59)),   recording(u"week"_s, local(3, 3, 0, 0)),
        recording(u"today"_s, local(3, 10, 0, 0)),      recording(u"yesterday"_s, local(3, 9, 23, 59)),
        recording(u"future"_s, local(3, 12, 8, 0)),     recording(u"yesterday0"_s, local(3, 9, 0, 0)),
        recording(u"earlier2"_s, local(1, 1, 12, 0)),
    };
    const std::vector<Titled> expected{
        {u"今天"_s, {u"future"_s, u"today"_s}},
        {u"昨天"_s, {u"yesterday"_s, u"yesterday0"_s}},
        {u"本周"_s, {u"week"_s}},
        {u"更早"_s, {u"earlier"_s, u"earlier2"_s}},
    };
    EXPECT_EQ(titled(SessionGroups::groups(sessions, now, zone)), expected);
}

TEST_F(SessionGroupsTest, NowIsTakenInTheGivenZone)
{
    // 01:30 in Shanghai on 10 March is still 9 March in UTC.
    const QDateTime now = local(3, 10, 1, 30).toUTC();
    const std::vector<SessionMeta> sessions{recording(u"a"_s, local(3, 10, 0, 10))};
    EXPECT_EQ(titled(SessionGroups::groups(sessions, now, zone)), (std::vector<Titled>{{u"今天"_s, {u"a"_s}}}));
    EXPECT_EQ(titled(SessionGroups::groups(sessions, now, QTimeZone::utc())),
              (std::vector<Titled>{{u"今天"_s, {u"a"_s}}}));
    const std::vector<SessionMeta> before{recording(u"b"_s, local(3, 9, 23, 0))};
    EXPECT_EQ(titled(SessionGroups::groups(before, now, zone)), (std::vector<Titled>{{u"昨天"_s, {u"b"_s}}}));
    EXPECT_EQ(titled(SessionGroups::groups(before, now, QTimeZone::utc())),
              (std::vector<Titled>{{u"今天"_s, {u"b"_s}}}));
}

TEST_F(SessionGroupsTest, DaysAreCalendarDaysAcrossAClockChange)
{
    // Berlin moves its clocks forward on 30 March 2025: seven days back from
    // 31 March starts at 24 March 00:00, an hour later than 7 × 24 hours.
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    const QDateTime now(QDate(2025, 3, 31), QTime(9, 0), berlin);
    const std::vector<SessionMeta> sessions{
        recording(u"week"_s, QDateTime(QDate(2025, 3, 24), QTime(0, 0), berlin)),
        recording(u"earlier"_s, QDateTime(QDate(2025, 3, 23), QTime(23, 30), berlin)),
    };
    const std::vector<Titled> expected{{u"本周"_s, {u"week"_s}}, {u"更早"_s, {u"earlier"_s}}};
    EXPECT_EQ(titled(SessionGroups::groups(sessions, now, berlin)), expected);
}

TEST_F(SessionGroupsTest, OnlyNonEmptyGroupsAndEqualTimesKeepTheirOrder)
{
    const QDateTime now = local(3, 10, 9, 0);
    EXPECT_TRUE(SessionGroups::groups({}, now, zone).empty());
    const std::vector<SessionMeta> lastMonth{
        recording(u"x"_s, local(2, 3, 10, 0)), recording(u"y"_s, local(2, 20, 10, 0)),
        recording(u"z"_s, local(2, 3, 10, 0)),
    };
    EXPECT_EQ(titled(SessionGroups::groups(lastMonth, now, zone)),
              (std::vector<Titled>{{u"更早"_s, {u"y"_s, u"x"_s, u"z"_s}}}));
}
