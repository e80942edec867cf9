#include "PortalStandIn.h"
#include "core/L10n.h"
#include "platform/desktop/XSettings.h"
#include "platform/hotkeys/XServer.h"
#include "ui/kit/DesktopAppearance.h"
#include "ui/kit/Theme.h"

#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>

#include "support/Testing.h"

#include <xcb/xcb.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The theme is one shared object, so the scheme goes back to light in TearDown, which runs even
// when a test fails halfway; a test that left it dark would change what later ones read.
struct ThemeAppearance : ::testing::Test {
    void TearDown() override { Theme::instance()->setDark(false); }
};

// Colours are compared as #AARRGGBB text: alpha counts, a failure prints readable values, and
// colours built from floats and from bytes meet at eight bits a channel.
QString rgba(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

TEST_F(ThemeAppearance, EachColourHasItsLightAndItsDarkValue)
{
    Theme& theme = *Theme::instance();
    struct Case {
        const char* name;
        // A pointer to the getter, so that one loop can call each colour on the same theme in both
        // schemes.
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
    // The scheme is set before each read, because the same getter answers with the value of the
    // scheme in force. Each row thus also switches the theme back from the dark left by the row
    // before.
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
    // QFontInfo gives whole pixels, so 11 and 12 would both pass the check above. The fractional
    // heights, compared to 0.01 with a font asked for at 11.5, are the closer check.
    EXPECT_NEAR(QFontMetricsF(theme.timestamp()).height(), QFontMetricsF(Theme::system(11.5)).height(), 0.01);
    // Ten ones or ten eights must be as wide as ten zeros, so that a running time does not shift
    // sideways as its digits change.
    for (const QFont& font : {theme.timestamp(), theme.clock()}) {
        const QFontMetricsF metrics(font);
        for (const char* digits : {"0123456789", "1111111111", "8888888888"})
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QString::fromLatin1(digits)),
                             metrics.horizontalAdvance(u"0000000000"_s))
                << digits;
    }
}

// Qt keeps a font engine and a glyph cache per weight: a Medium that the machine's faces draw as Regular is the Regular
// font, and draws as Qt's Medium does.
TEST(ThemeFonts, AMediumDrawnWithTheRegularFacesIsTheRegularFont)
{
    QFont qtMedium = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    qtMedium.setPixelSize(13);
    qtMedium.setWeight(QFont::Medium);
    QFont qtRegular = qtMedium;
    qtRegular.setWeight(QFont::Normal);
    // Stays true only if Medium and Regular resolve to the same family and style for both Latin
    // and Simplified Chinese. One script with a real Medium face is enough to make it false.
    bool sameFaces = true;
    for (const auto ws : {QFontDatabase::Latin, QFontDatabase::SimplifiedChinese}) {
        const QRawFont medium = QRawFont::fromFont(qtMedium, ws), regular = QRawFont::fromFont(qtRegular, ws);
        sameFaces = sameFaces && medium.familyName() == regular.familyName() && medium.styleName() == regular.styleName();
    }
    const QFont themed = Theme::system(13, Theme::Medium);
    // The expected weight depends on the fonts of the machine: Normal where Medium has no faces of
    // its own, Medium where it has.
    EXPECT_EQ(themed.weight(), sameFaces ? QFont::Normal : QFont::Medium);
    if (sameFaces) {
        EXPECT_EQ(themed.key(), Theme::system(13).key());
    }
    // The sample mixes Chinese, Latin and digits, so both scripts probed above are drawn.
    const auto drawn = [](const QFont& font) {
        QImage image(240, 40, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels; without the fill two equal drawings could still
        // compare unequal.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(4, 28, u"录制中 Record 12:30"_s);
        return image;
    };
    // Compared with Qt's Medium and not its Regular: the weight may be swapped only where the
    // pixels stay the same.
    EXPECT_EQ(drawn(themed), drawn(qtMedium));
    // Semibold keeps its weight: its faces are others (a bold face, or Qt's own bold).
    EXPECT_EQ(Theme::system(13, Theme::Semibold).weight(), QFont::DemiBold);
}

TEST(ThemeFonts, TheTitleSerifFollowsTheInterfaceLanguage)
{
    L10n::useInterfaceLanguage(false);
    // QFontInfo names the family that was really matched, not the one asked for, so this needs
    // Noto Serif CJK SC installed.
    EXPECT_EQ(QFontInfo(Theme::serif(30, Theme::Semibold)).family(), u"Noto Serif CJK SC"_s);
    L10n::useInterfaceLanguage(true);
    EXPECT_EQ(QFontInfo(Theme::serif(30)).styleHint(), QFont::Serif);
    EXPECT_NE(QFontInfo(Theme::serif(30)).family(), u"Noto Serif CJK SC"_s);
    // The language is set for the whole process, so it is put back for the tests that follow.
    L10n::useInterfaceLanguage(false);
}

TEST(ThemeSeries, TheSameNameAlwaysGetsTheSameColour)
{
    EXPECT_EQ(Theme::seriesColor(u"周会"_s), Theme::seriesColor(u"周会"_s));
    QSet<QRgb> colours;
    // Six names may share colours, as a palette is finite; the check below fails only if all of
    // them fall on one.
    for (const QString& name : {u"周会"_s, u"Weekly"_s, u"客户访谈"_s, u"Research"_s, u"a"_s, u"b"_s})
        colours.insert(Theme::seriesColor(name).rgb());
    EXPECT_GT(colours.size(), 1) << "names spread over the palette";
}

// The portal's signal as any client can send it: the scheme set to dark.
QDBusMessage forgedDark()
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    // The arguments are the namespace, the key and the value wrapped in a D-Bus variant, with 1
    // meaning dark. Path, interface and member equal the portal's, so only the sender tells the
    // two apart.
    signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(1u));
    return signal;
}

// Gives each test a bus of its own, so the portal of the session running the tests has no say. No
// portal is started here: a test picks the first scheme with startPortal, or goes without one.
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
        // An empty service name matches any sender, so a forged signal is counted like the
        // portal's own.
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
    // qWaitFor runs the event loop, which is what lets the portal's reply in. The long limit costs
    // time only when the test fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, 30'000));
    EXPECT_EQ(portal->reads(), 1);

    // The order is 1, 2, 1, 0: both 2 and 0 mean light, so the scheme passes through dark between
    // them and each wait sees a real change.
    portal->change(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }, 30'000));
    portal->change(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, 30'000));
    portal->change(0);  // no preference
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.isDark(); }, 30'000));
}

TEST_F(DesktopPortal, TheThemeRepaintsWithTheDesktop)
{
    startPortal(1);
    DesktopAppearance appearance(*app);
    Theme& theme = *Theme::instance();
    theme.setDark(false);
    // Connected before the event loop runs again, so the change that the first reply brings cannot
    // be missed.
    QObject::connect(&appearance, &DesktopAppearance::darkChanged, &theme, &Theme::setDark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.isDark(); }, 30'000));
    EXPECT_EQ(theme.background(), QColor(0x1E, 0x1D, 0x1B));
    EXPECT_EQ(theme.ink(), QColor(0xEC, 0xE8, 0xE1));
    portal->change(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.isDark(); }, 30'000));
    EXPECT_EQ(theme.background(), QColor(0xFB, 0xFA, 0xF8));
    theme.setDark(false);
}

TEST_F(DesktopPortal, OnlyThePortalChangesTheAppearance)
{
    // Starts light, so that a forged dark, if it were believed, would show as a change.
    startPortal(2);
    DesktopAppearance appearance(*app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->reads() == 1; }, 30'000));
    std::vector<bool> seen;
    QObject::connect(&appearance, &DesktopAppearance::darkChanged, [&](bool dark) { seen.push_back(dark); });
    SignalCount delivered;
    ASSERT_TRUE(watchSettings(delivered));

    // Another client sends the portal's signal under its own name, then the portal says light again.
    QDBusConnection other = bus->connect(u"other"_s);
    ASSERT_TRUE(other.send(forgedDark()));
    // Waits until the forged signal has been delivered before the portal speaks; otherwise the
    // final list could look right merely because the forgery had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 1; }, 30'000));
    portal->change(0);
    portal->change(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 3; }, 30'000));
    QDBusConnection::disconnectFromBus(u"other"_s);
    // The portal's 0 leaves light as it is and its 1 turns it dark, which gives one entry, true.
    // Had the forgery counted, the list would read true, false, true.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 1; }, 30'000));
    QDBusConnection::disconnectFromBus(u"other"_s);
    EXPECT_FALSE(appearance.isDark());
    // No connection was opened under this name, so the object is a disconnected one, and the
    // appearance must still be made and answer light.
    EXPECT_FALSE(DesktopAppearance(QDBusConnection(u"none"_s)).isDark()) << "no bus at all";
}

TEST(DesktopAppearanceValues, OnlyPreferDarkIsDark)
{
    EXPECT_TRUE(DesktopAppearance::isDarkScheme(1u));
    // The value may come wrapped in more than one D-Bus variant; here two layers have to be peeled
    // off to reach the 1.
    EXPECT_TRUE(DesktopAppearance::isDarkScheme(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(0u));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(2u));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(u"dark"_s));
    EXPECT_FALSE(DesktopAppearance::isDarkScheme(QVariant()));
}

namespace {

// An X11 desktop's settings manager as the test plays it: the owner of _XSETTINGS_S0, whose
// window's _XSETTINGS_SETTINGS holds the integer settings it is given (little-endian, as GTK's do).
class SettingsManager {
public:
    explicit SettingsManager(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        // The window is never mapped. It exists to carry the settings property and to own the
        // selection, for which a one-pixel input-only window is enough.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        selection_ = atom("_XSETTINGS_S0");
        property_ = atom("_XSETTINGS_SETTINGS");
    }
    // Closing the connection makes the X server destroy the window and give up the selection with
    // it.
    ~SettingsManager() { xcb_disconnect(c_); }

    // Publishes the settings; the first time it also takes the selection and says so.
    void publish(const std::vector<std::pair<QByteArray, qint32>>& settings)
    {
        QByteArray blob(4, '\0');  // byte order: LSBFirst, then padding
        // Appends 32 bits with the lowest byte first, matching the byte order announced at the
        // head of the blob: 20 becomes 14 00 00 00 in hex.
        const auto card32 = [&blob](quint32 v) {
            for (int i = 0; i < 4; ++i)
                blob.append(char((v >> (8 * i)) & 0xFF));
        };
        // Raised before use, so the first publication carries serial 1 and each later one a higher
        // number. The settings below carry the same serial.
        card32(++serial_);
        card32(quint32(settings.size()));
        for (const auto& [name, value] : settings) {
            blob.append('\0');  // an integer
            blob.append('\0');
            blob.append(char(name.size() & 0xFF));
            blob.append(char(name.size() >> 8));
            blob.append(name);
            // Names are padded to a multiple of four: 13 characters take 3 zero bytes, and 20 take
            // none. The outer % 4 is what turns a padding of 4 into 0.
            blob.append(QByteArray((4 - name.size() % 4) % 4, '\0'));
            card32(serial_);
            card32(quint32(value));
        }
        // Written before the selection is taken, so whoever sees the new owner already finds the
        // settings there. Later calls replace the whole property, so a setting left out of the
        // list is gone.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, property_, property_, 8, quint32(blob.size()),
                            blob.constData());
        if (!owned_) {
            owned_ = true;
            xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
            // A client that started before the manager learns of it by this MANAGER message on the
            // root window, which carries the selection and its owner.
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = root_;
            e.type = atom("MANAGER");
            e.data.data32[0] = XCB_CURRENT_TIME;
            e.data.data32[1] = selection_;
            e.data.data32[2] = window_;
            xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
        }
        // A round trip: the reply comes only after the server has handled the requests sent before
        // it, so the settings are in place when publish returns. The reply is malloc'd by xcb,
        // hence free.
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 asks the server to create the atom if nobody has used the name yet, as on a
        // freshly started server. The reply belongs to the caller and is freed once the atom is
        // copied out.
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        free(r);
        return a;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_atom_t selection_ = 0;
    xcb_atom_t property_ = 0;
    quint32 serial_ = 0;
    // Set by the first publish, so the selection is taken and announced once; later publications
    // are seen by the change of the property alone.
    bool owned_ = false;
};

}  // namespace

TEST_F(DesktopPortal, AnimationsFollowTheDesktopsSetting)
{
    portal = std::make_unique<PortalStandIn>(*bus, 0, true);
    ASSERT_TRUE(portal->isRegistered());
    DesktopAppearance appearance(*app, nullptr, QByteArray());
    Theme& theme = *Theme::instance();
    QObject::connect(&appearance, &DesktopAppearance::reduceMotionChanged, &theme, &Theme::setReduceMotion);
    // Animations start switched on, so reducesMotion() would look the same before and after the
    // read. The count of reads shows that the portal was asked before the setting changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->reads() == 1; }, 30'000));
    portal->changeAnimations(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.reducesMotion(); }, 30'000));
    EXPECT_TRUE(theme.reduceMotion());
    portal->changeAnimations(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.reducesMotion(); }, 30'000));
    EXPECT_FALSE(theme.reduceMotion());

    // Read at start, as the colour scheme is.
    portal.reset();
    portal = std::make_unique<PortalStandIn>(*bus, 0, false);
    DesktopAppearance later(*app, nullptr, QByteArray());
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.reducesMotion(); }, 30'000));
}

// On X11 without the portal's word, GTK's own setting through the desktop's settings manager.
TEST_F(DesktopPortal, OnX11TheSettingsManagersAnimationsCount)
{
    XServer x;
    ASSERT_TRUE(x.isRunning());
    SettingsManager manager(x.display());
    // The animations setting comes second, after a name with 3 bytes of padding, so it is found
    // only if the entry before it is stepped over correctly.
    manager.publish({{"Net/ThemeName", 1}, {"Gtk/EnableAnimations", 0}});
    DesktopAppearance appearance(*app, nullptr, x.display());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.reducesMotion(); }, 10'000));
    // This publication holds one setting where the first held two; the appearance has to follow
    // the replaced property and not need a new owner.
    manager.publish({{"Gtk/EnableAnimations", 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appearance.reducesMotion(); }, 10'000));
    manager.publish({{"Gtk/EnableAnimations", 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.reducesMotion(); }, 10'000));
}

TEST(DesktopMotion, ThePortalsWordWinsWhereItSaysOne)
{
    // The first argument is the portal's word on whether animations are enabled, the second the
    // settings manager's integer; nullopt means that source said nothing. With neither, motion
    // stays. In (true, 0) and (false, 1) the two disagree and the portal's word decides; the
    // second counts only where the first is empty.
    EXPECT_FALSE(DesktopAppearance::reducesMotion(std::nullopt, std::nullopt));
    EXPECT_TRUE(DesktopAppearance::reducesMotion(false, std::nullopt));
    EXPECT_FALSE(DesktopAppearance::reducesMotion(true, 0));
    EXPECT_TRUE(DesktopAppearance::reducesMotion(false, 1));
    EXPECT_TRUE(DesktopAppearance::reducesMotion(std::nullopt, 0));
    EXPECT_FALSE(DesktopAppearance::reducesMotion(std::nullopt, 1));
}

TEST(XSettingsFormat, ReadsIntegersAndStringsAndStopsAtWhatItCannotRead)
{
    // MSBFirst this time: serial 1, three settings.
    QByteArray blob = QByteArray::fromHex("01000000" "00000001" "00000003");
    // Type 0 for an integer, a padding byte, the name's length 0x14 = 20, the name without
    // padding, the serial, then the value 0.
    blob += QByteArray::fromHex("0000" "0014") + "Gtk/EnableAnimations" + QByteArray::fromHex("00000001" "00000000");
    // Type 1 for a string: 13 characters of name and 3 of padding, the serial, the length 7, then
    // the text with 1 byte of padding.
    blob += QByteArray::fromHex("0100" "000d") + "Net/ThemeName" + QByteArray(3, '\0') + QByteArray::fromHex("00000001")
            + QByteArray::fromHex("00000007") + "Adwaita" + QByteArray(1, '\0');
    // The header promises 9 bytes of name and only 8 follow. Parsing has to stop there and keep
    // the two settings already read, although the head of the blob announced three.
    blob += QByteArray::fromHex("0000" "0009") + "Xft/Hint";  // cut short
    const auto values = XSettings::parse(blob);
    EXPECT_EQ(values.value(u"Gtk/EnableAnimations"_s), QVariant(0));
    EXPECT_EQ(values.value(u"Net/ThemeName"_s), QVariant(u"Adwaita"_s));
    EXPECT_EQ(values.size(), 2);
    // Shorter than the head of a blob. The length is given because a QByteArray made from the bare
    // literal would end at its first zero byte.
    EXPECT_TRUE(XSettings::parse(QByteArray("\0\0\0", 3)).isEmpty());
}

namespace {

// The end of the block whose "{" is at `open` (strings and comments are not looked into: QML's
// braces in them are rare, and a wrong end only widens the block).
qsizetype blockEnd(const QString& text, qsizetype open)
{
    // The brace at `open` is counted too, so depth returns to 0 at its own partner: in "{ a { } }"
    // from 0, the brace at 6 brings it to 1 and the one at 8 to 0, and 8 is returned. A block left
    // open runs to the end of the text.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text.at(i) == u'{')
            ++depth;
        else if (text.at(i) == u'}' && --depth == 0)
            return i;
    }
    return text.size();
}

// Each animation of a view, with the line it starts on, that does not follow the desktop's wish
// for no animations: a Behavior not switched off by Theme.reduceMotion, or an animation outside
// such a Behavior whose own block does not name it.
QStringList animationsThatIgnoreReduceMotion(const QString& text)
{
    // The first group keeps the kind and its target, for instance "Behavior on x": it decides
    // below whether the block is a Behavior and names it in the report. A match ends at its
    // opening brace, so the search goes on inside the block and finds nested animations too.
    static const QRegularExpression start(
        uR"(\b(Behavior\s+on\s+[\w.]+|(?:Number|Color|Rotation|Property|Sequential|Parallel|Smoothed|Spring|Vector3d)Animation(?:\s+on\s+[\w.]+)?|(?:Rotation|Opacity|Scale|X|Y|Uniform)Animator(?:\s+on\s+[\w.]+)?)\s*\{)"_s);
    struct Block {
        qsizetype from, to;
        bool follows;
    };
    std::vector<Block> blocks;
    QStringList out;
    for (auto m = start.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype close = blockEnd(text, open);
        const QString body = text.mid(open, close - open);
        // The body includes nested blocks, so a Behavior also counts as following when the
        // property is named only by the animation inside it.
        bool follows = body.contains(u"Theme.reduceMotion"_s);
        const bool behavior = match.captured(1).startsWith(u"Behavior"_s);
        // Only an animation may take this from the block around it; a Behavior has to name the
        // property within its own braces.
        if (!follows && !behavior) {
            // Matches come in the order of the text, so a block that encloses this one is already
            // in the list. As the result is stored with each block, it passes down through several
            // levels of nesting.
            for (const Block& b : blocks)
                if (b.from < open && close <= b.to && b.follows)
                    follows = true;  // inside a Behavior or animation that is switched off
        }
        blocks.push_back({open, close, follows});
        if (!follows)
            out << u"line %1: %2"_s.arg(text.left(open).count(u'\n') + 1).arg(match.captured(1));
    }
    return out;
}

}  // namespace

// "Reduce motion": one property of the kit, which every animation of every view follows.
TEST(ReduceMotion, EveryAnimationOfTheViewsFollowsTheDesktop)
{
    // The rule is tried on samples first, since a scan that matched nothing would pass over the
    // views as well. This one yields two entries, the Behavior and the NumberAnimation in it; the
    // sample with enabled yields none, because the inner animation takes the answer from its
    // Behavior.
    EXPECT_FALSE(animationsThatIgnoreReduceMotion(u"Behavior on x { NumberAnimation { duration: 150 } }"_s).isEmpty())
        << "the rule finds a bare one";
    EXPECT_FALSE(animationsThatIgnoreReduceMotion(u"SequentialAnimation on opacity { running: true }"_s).isEmpty());
    EXPECT_TRUE(animationsThatIgnoreReduceMotion(
                    u"Behavior on x { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150 } }"_s)
                    .isEmpty());
    int files = 0;
    for (QDirIterator it(QStringLiteral(ORLATCH_SOURCE_DIR), {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QStringList bare = animationsThatIgnoreReduceMotion(QString::fromUtf8(file.readAll()));
        // An EXPECT, so the scan goes on and one run lists the bare animations of all the views.
        EXPECT_TRUE(bare.isEmpty()) << path.toStdString() << ": " << bare.join(u"; "_s).toStdString();
    }
    // With a wrong source folder the loop would run over nothing and pass; the count rules that
    // out.
    EXPECT_GT(files, 50) << "the views were found";
}
