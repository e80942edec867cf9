#include "PortalStandIn.h"
#include "core/L10n.h"
#include "ui/kit/DesktopAppearance.h"
#include "ui/kit/Theme.h"

#include <QDBusMessage>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

struct ThemeAppearance : ::testing::Test {
    void TearDown() override { Theme::instance()->setDark(false); }
};

QString rgba(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

TEST_F(ThemeAppearance, EachColourHasItsLightAndItsDarkValue)
{
    Theme& theme = *Theme::instance();
    struct Case {
        const char* name;
        QColor (Theme::*colour)() const;
        QColor light, dark;
    };
    const Case cases[] = {
        {"brand", &Theme::brand, QColor(0xE5, 0x48, 0x3B), QColor(0xFF, 0x63, 0x54)},
        {"ink", &Theme::ink, QColor(0x1C, 0x1B, 0x19), QColor(0xEC, 0xE8, 0xE1)},
        {"onInk", &Theme::onInk, QColor(Qt::white), QColor(0x1C, 0x1B, 0x19)},
        {"background", &Theme::background, QColor(0xFB, 0xFA, 0xF8), QColor(0x1E, 0x1D, 0x1B)},
        {"brandSoft", &Theme::brandSoft, QColor(0xF5, 0xE7, 0xDF), QColor::fromRgbF(0xE5 / 255.f, 0x8A / 255.f, 0x5C / 255.f, 0.14f)},
        {"fill", &Theme::fill, QColor::fromRgbF(0.16f, 0.12f, 0.08f, 0.08f), QColor::fromRgbF(1, 1, 1, 0.10f)},
        {"line", &Theme::line, QColor::fromRgbF(0.16f, 0.12f, 0.08f, 0.10f), QColor::fromRgbF(1, 0.96f, 0.90f, 0.10f)},
        {"lineSoft", &Theme::lineSoft, QColor::fromRgbF(0.16f, 0.12f, 0.08f, 0.06f), QColor::fromRgbF(1, 0.96f, 0.90f, 0.06f)},
        {"textTertiary", &Theme::textTertiary, QColor(0x8F, 0x8A, 0x82), QColor(0x85, 0x7F, 0x76)},
        {"textFaint", &Theme::textFaint, QColor(0xB9, 0xB4, 0xAB), QColor(0x5D, 0x59, 0x52)},
    };
    for (const Case& c : cases) {
        theme.setDark(false);
        EXPECT_EQ(rgba((theme.*c.colour)()), rgba(c.light)) << c.name << " light";
        theme.setDark(true);
        EXPECT_EQ(rgba((theme.*c.colour)()), rgba(c.dark)) << c.name << " dark";
    }
}

TEST(ThemeFonts, HaveTheirSizesWeightsAndEqualFigures)
{
    const Theme& theme = *Theme::instance();
    EXPECT_EQ(theme.title().pixelSize(), 22);
    EXPECT_EQ(theme.title().weight(), QFont::DemiBold);
    EXPECT_EQ(theme.clock().pixelSize(), 52);
    EXPECT_EQ(theme.clock().weight(), QFont::Light);
    // A half size keeps its half: 11.5 logical pixels.
    EXPECT_NEAR(QFontInfo(theme.timestamp()).pixelSize(), 11.5, 0.6);
    EXPECT_NEAR(QFontMetricsF(theme.timestamp()).height(), QFontMetricsF(Theme::system(11.5)).height(), 0.01);
    for (const QFont& font : {theme.timestamp(), theme.clock()}) {
        const QFontMetricsF metrics(font);
        for (const char* digits : {"0123456789", "1111111111", "8888888888"})
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QString::fromLatin1(digits)),
                             metrics.horizontalAdvance(u"0000000000"_s))
                << digits;
    }
}

TEST(ThemeFonts, TheTitleSerifFollowsTheInterfaceLanguage)
{
    L10n::useInterfaceLanguage(false);
    EXPECT_EQ(QFontInfo(Theme::serif(30, Theme::Semibold)).family(), u"Noto Serif CJK SC"_s);
    L10n::useInterfaceLanguage(true);
    EXPECT_EQ(QFontInfo(Theme::serif(30)).styleHint(), QFont::Serif);
    EXPECT_NE(QFontInfo(Theme::serif(30)).family(), u"Noto Serif CJK SC"_s);
    L10n::useInterfaceLanguage(false);
}

TEST(ThemeSeries, TheSameNameAlwaysGetsTheSameColour)
{
    EXPECT_EQ(Theme::seriesColor(u"周会"_s), Theme::seriesColor(u"周会"_s));
    QSet<QRgb> colours;
    for (const QString& name : {u"周会"_s, u"Weekly"_s, u"客户访谈"_s, u"Research"_s, u"a"_s, u"b"_s})
        colours.insert(Theme::seriesColor(name).rgb());
    EXPECT_GT(colours.size(), 1) << "names spread over the palette";
}

// The portal's signal as any client can send it: the scheme set to dark.
QDBusMessage forgedDark()
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(1u));
    return signal;
}

struct DesktopPortal : ::testing::Test {
    void SetUp() override
    {
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        app = std::make_unique<QDBusConnection>(bus->connect(u"app"_s));
        ASSERT_TRUE(app->isConnected());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(u"app"_s);
        app.reset();
        portal.reset();
        bus.reset();
    }
    // Counts every SettingChanged the app's connection gets, from anyone, after the appearance saw it.
    bool watchSettings(SignalCount& count)
    {
        return app->connect(QString(), u"/org/freedesktop/portal/desktop"_s, u"org.freedesktop.portal.Settings"_s,
                            u"SettingChanged"_s, &count, SLOT(seen()));
    }
    void startPortal(uint scheme)
    {
        portal = std::make_unique<PortalStandIn>(*bus, scheme);
        ASSERT_TRUE(portal->isRegistered());
    }

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<PortalStandIn> portal;
    std::unique_ptr<QDBusConnection> app;
};

TEST_F(DesktopPortal, TheAppearanceIsReadAtStartAndFollowed)
{
    startPortal(1);
    DesktopAppearance appearance(*app);
    EXPECT_FALSE(appearance.isDark()) << "light until the portal answers; the read does not block";
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, 5000));
    EXPECT_EQ(portal->reads(), 1);

    portal->change(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }, 5000));
    portal->change(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, 5000));
    portal->change(0);  // no preference
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }, 5000));
}

TEST_F(DesktopPortal, TheThemeRepaintsWithTheDesktop)
{
    startPortal(1);
    DesktopAppearance appearance(*app);
    Theme& theme = *Theme::instance();
    theme.setDark(false);
    QObject::connect(&appearance, &DesktopAppearance::darkChanged, &theme, &Theme::setDark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.isDark(); }, 5000));
    EXPECT_EQ(theme.background(), QColor(0x1E, 0x1D, 0x1B));
    EXPECT_EQ(theme.ink(), QColor(0xEC, 0xE8, 0xE1));
    portal->change(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.isDark(); }, 5000));
    EXPECT_EQ(theme.background(), QColor(0xFB, 0xFA, 0xF8));
    theme.setDark(false);
}

TEST_F(DesktopPortal, OnlyThePortalChangesTheAppearance)
{
    startPortal(2);
    DesktopAppearance appearance(*app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->reads() == 1; }, 5000));
    std::vector<bool> seen;
    QObject::connect(&appearance, &DesktopAppearance::darkChanged, [&](bool dark) { seen.push_back(dark); });
    SignalCount delivered;
    ASSERT_TRUE(watchSettings(delivered));

    // Another client sends the portal's signal under its own name, then the portal says light again.
    QDBusConnection other = bus->connect(u"other"_s);
    ASSERT_TRUE(other.send(forgedDark()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 1; }, 5000));
    portal->change(0);
    portal->change(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 3; }, 5000));
    QDBusConnection::disconnectFromBus(u"other"_s);
    EXPECT_EQ(seen, std::vector<bool>{true}) << "only the portal's own change counted";
    EXPECT_TRUE(appearance.isDark());
}

TEST_F(DesktopPortal, WithoutAPortalTheAppearanceIsLight)
{
    DesktopAppearance appearance(*app);
    SignalCount delivered;
    ASSERT_TRUE(watchSettings(delivered));
    QDBusConnection other = bus->connect(u"other"_s);
    ASSERT_TRUE(other.send(forgedDark()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 1; }, 5000));
    QDBusConnection::disconnectFromBus(u"other"_s);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_FALSE(DesktopAppearance(QDBusConnection(u"none"_s)).isDark()) << "no bus at all";
}

TEST(DesktopAppearanceValues, OnlyPreferDarkIsDark)
{
    EXPECT_TRUE(DesktopAppearance::isDarkScheme(1u));
    EXPECT_TRUE(DesktopAppearance::isDarkScheme(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(0u));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(2u));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(u"dark"_s));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(QVariant()));
}
