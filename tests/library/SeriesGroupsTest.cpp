#include "library/SeriesGroups.h"

#include "support/Testing.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

SessionMeta recording(const QString& id, int day, std::optional<QString> series)
{
    SessionMeta meta;
    meta.id = id;
    meta.createdAt = QDateTime(QDate(2025, 3, day), QTime(10, 0), QTimeZone::utc());
    meta.series = std::move(series);
    return meta;
}

std::vector<std::pair<QString, QStringList>> named(const std::vector<SeriesGroups::Group>& groups)
{
    std::vector<std::pair<QString, QStringList>> out;
    for (const auto& group : groups) {
        QStringList ids;
        for (const SessionMeta& meta : group.sessions)
            ids.append(meta.id);
        out.emplace_back(group.name, ids);
    }
    return out;
}

}  // namespace

TEST(SeriesGroups, NormalizedName)
{
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, std::nullopt},
        {u""_s, std::nullopt},
        {u" \t\n\u3000"_s, std::nullopt},
        {u"  Math \n"_s, u"Math"_s},
        {u"AI/ML: week 1"_s, u"AI/ML: week 1"_s},
        {u"a  b"_s, u"a  b"_s},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SeriesGroups::normalizedName(name), expected) << (name ? name->toStdString() : "none");
}

TEST(SeriesGroups, TrimmedNamesGroupExactlyAndRecordingsRunOldestFirst)
{
    const std::vector<SessionMeta> sessions{
        recording(u"m15"_s, 15, u"Math"_s),   recording(u"lower"_s, 5, u"math"_s),
        recording(u"m1"_s, 1, u" Math "_s),   recording(u"blank"_s, 20, u"   "_s),
        recording(u"none"_s, 21, std::nullopt), recording(u"m8"_s, 8, u"Math\n"_s),
        recording(u"p10"_s, 10, u"Physics"_s),
    };
    const std::vector<std::pair<QString, QStringList>> expected{
        {u"Math"_s, {u"m1"_s, u"m8"_s, u"m15"_s}},
        {u"Physics"_s, {u"p10"_s}},
        {u"math"_s, {u"lower"_s}},
    };
    EXPECT_EQ(named(SeriesGroups::groups(sessions)), expected);
}

TEST(SeriesGroups, EqualTimesInsideAGroupGoById)
{
    const std::vector<SessionMeta> sessions{
        recording(u"b"_s, 3, u"S"_s), recording(u"a"_s, 3, u"S"_s), recording(u"c"_s, 2, u"S"_s),
    };
    EXPECT_EQ(named(SeriesGroups::groups(sessions)),
              (std::vector<std::pair<QString, QStringList>>{{u"S"_s, {u"c"_s, u"a"_s, u"b"_s}}}));
    EXPECT_TRUE(SeriesGroups::groups({recording(u"x"_s, 1, std::nullopt)}).empty());
}
