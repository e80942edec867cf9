/*
 * Pins down how a link to a moment in a recording is read from text or from a parsed URL, how such
 * a link is written, and which strings count as times. Expected moments are built from one sample
 * id and a small helper. Reading has two kinds of bad input: a wrong scheme, host or folder name
 * gives no moment at all, while a wrong time still gives the recording at 0. Writing drops the
 * fraction of a second, so a link read back gives the whole second and not the exact time.
 */
#include "library/SessionLink.h"

#include "support/Testing.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString linkedId = u"2025-05-01_140307"_s;

// Returns an optional and not a bare Moment, so the tables and EXPECT_EQ can compare it directly
// with the result of parse.
std::optional<SessionLink::Moment> at(double seconds) { return SessionLink::Moment{linkedId, seconds}; }

}  // namespace

TEST(SessionLink, Reading)
{
    // A damaged t costs the position but not the link, hence the many rows that expect 0. When t
    // is given twice the first one counts: t=30&t=40 gives 30.
    const std::pair<QString, std::optional<SessionLink::Moment>> cases[] = {
        {u"orlatch://open/2025-05-01_140307?t=75"_s, at(75)},
        {u"kest://open/2025-05-01_140307?t=75"_s, at(75)},
        {u"orlatch://open/2025-05-01_140307"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=abc"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t="_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=%2012"_s, at(0)},  // a leading space
        {u"orlatch://open/2025-05-01_140307?t=12%20"_s, at(0)},  // a trailing one
        {u"orlatch://open/2025-05-01_140307?t=12s"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=-5"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=12.5"_s, at(12.5)},
        {u"orlatch://open/2025-05-01_140307?t=1e2"_s, at(100)},
        {u"orlatch://open/2025-05-01_140307?t=%2B7"_s, at(7)},
        {u"orlatch://open/2025-05-01_140307?x=1&t=30&t=40"_s, at(30)},
        // Times that are not finite are no times.
        {u"orlatch://open/2025-05-01_140307?t=inf"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=infinity"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=nan"_s, at(0)},
        {u"orlatch://open/2025-05-01_140307?t=1e999"_s, at(0)},
        {u"orlatch://open//2025-05-01_140307/?t=3"_s, at(3)},
        {u"orlatch://open/%E5%BD%95%E9%9F%B3"_s, SessionLink::Moment{u"录音"_s, 0}},
        // Paths that are not one plain folder name.
        {u"orlatch://open/a/b"_s, std::nullopt},
        {u"orlatch://open/a%2Fb"_s, std::nullopt},
        {u"orlatch://open/.."_s, std::nullopt},
        {u"orlatch://open/x..y"_s, std::nullopt},
        {u"orlatch://open/."_s, std::nullopt},
        {u"orlatch://open/%2E"_s, std::nullopt},
        {u"orlatch://open/a%00b"_s, std::nullopt},
        {u"orlatch://open/"_s, std::nullopt},
        {u"orlatch://open"_s, std::nullopt},
        // Not an app link.
        {u"orlatch://play/2025-05-01_140307?t=1"_s, std::nullopt},
        {u"https://open/2025-05-01_140307?t=1"_s, std::nullopt},
        {u"ORLATCH://open/2025-05-01_140307"_s, std::nullopt},
        {u"orlatch://OPEN/2025-05-01_140307"_s, std::nullopt},
        {u"orlatch:open/2025-05-01_140307"_s, std::nullopt},
        {u"2025-05-01_140307"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [link, moment] : cases)
        EXPECT_EQ(SessionLink::parse(link), moment) << link.toStdString();
}

TEST(SessionLink, ReadingAParsedUrl)
{
    // A link that QUrl has already parsed follows the same rules as text. In particular the
    // encoded slash in a%2Fb must still be noticed, or the name would turn into two path parts.
    EXPECT_EQ(SessionLink::parse(QUrl(u"kest://open/2025-05-01_140307?t=9"_s)), at(9));
    EXPECT_EQ(SessionLink::parse(QUrl(u"orlatch://open/a%2Fb"_s)), std::nullopt);
    EXPECT_EQ(SessionLink::parse(QUrl(u"orlatch://open/2025-05-01_140307?t=-inf"_s)), at(0));
    EXPECT_EQ(SessionLink::parse(QUrl()), std::nullopt);
}

TEST(SessionLink, Making)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are cut, not rounded, so 59.99 gives 59 and the link does not point past the moment
    // asked for. Infinity and NaN have no whole second and become 0.
    const std::pair<double, QString> cases[] = {
        {12.9, u"orlatch://open/2025-05-01_140307?t=12"_s},
        {0, u"orlatch://open/2025-05-01_140307?t=0"_s},
        {59.99, u"orlatch://open/2025-05-01_140307?t=59"_s},
        {7322, u"orlatch://open/2025-05-01_140307?t=7322"_s},
        {inf, u"orlatch://open/2025-05-01_140307?t=0"_s},
        {std::numeric_limits<double>::quiet_NaN(), u"orlatch://open/2025-05-01_140307?t=0"_s},
    };
    for (const auto& [seconds, link] : cases)
        EXPECT_EQ(SessionLink::openURL(linkedId, seconds), link) << seconds;
    EXPECT_EQ(SessionLink::parse(SessionLink::openURL(linkedId, 59.99)), at(59));
}

TEST(SessionLink, TimesFromOutside)
{
    // The whole text has to be a finite number of 0 or more, with a dot for the decimals. -0
    // passes because it equals 0, and 1e400 fails because it overflows a double.
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"12"_s, 12},     {u"12.5"_s, 12.5}, {u"+3"_s, 3},        {u".5"_s, 0.5},
        {u"-0"_s, 0},      {u"-1"_s, {}},     {u"inf"_s, {}},      {u"nan"_s, {}},
        {u"1e400"_s, {}},  {u" 1"_s, {}},     {u"1 "_s, {}},       {u"1,5"_s, {}},
        {u"++1"_s, {}},    {u"+"_s, {}},      {u""_s, {}},         {u"１２"_s, {}},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(SessionLink::time(text), seconds) << text.toStdString();
}
