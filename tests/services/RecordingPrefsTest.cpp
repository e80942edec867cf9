/*
 * Checks the typed preferences that RecordingPrefs keeps in the shared Settings store. Getters
 * fall back to a default when a key is absent, has the wrong type or holds an unknown text, and
 * setters are checked both through the getters and in the raw stored form. Some values are
 * derived: the source from kind and microphone flag, the screen modes from an earlier key on first
 * read, and the speech locale from language and region. Tests that touch the store create a
 * TempHome first, because the store is process-wide state.
 */
#include "services/RecordingPrefs.h"

#include "base/Settings.h"
#include "core/L10n.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
namespace Keys = RecordingPrefs::Keys;

namespace {

// The store behind the getters. Going to it directly lets a test plant values that no setter would
// write and look at the stored form.
Settings& store() { return Settings::standard(); }

}  // namespace

TEST(RecordingPrefs, AFreshInstallationReadsEveryDefault)
{
    TempHome home;
    EXPECT_EQ(RecordingPrefs::kind(), RecordingKind::online);
    // Not a default of its own: the kind online together with an included microphone makes a
    // meeting.
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::meeting);
    EXPECT_TRUE(RecordingPrefs::onlineIncludesMic());
    EXPECT_EQ(RecordingPrefs::audioApp(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::recentAudioApps(), QStringList());
    EXPECT_EQ(RecordingPrefs::micDevice(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::micDeviceName(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::screenRange(), ScreenRange::window);
    EXPECT_TRUE(RecordingPrefs::captureSlides());
    EXPECT_EQ(RecordingPrefs::pendingOutline(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::notesFolder(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::notesSince(), std::nullopt);
    EXPECT_TRUE(RecordingPrefs::recognizeVoices());
    EXPECT_EQ(RecordingPrefs::autoStopMinutes(), 15);
    EXPECT_EQ(RecordingPrefs::meetingAction(), MeetingAction::ask);
    EXPECT_TRUE(RecordingPrefs::stopWhenMeetingEnds());
    EXPECT_TRUE(RecordingPrefs::findSpeakers());
    EXPECT_TRUE(RecordingPrefs::autoSummarize());
    EXPECT_TRUE(RecordingPrefs::autoClean());
    EXPECT_EQ(RecordingPrefs::summaryLanguage(), OutputLanguage::automatic);
    // The default locale can differ between machines, so the test compares with the function
    // instead of a fixed text.
    EXPECT_EQ(RecordingPrefs::locale(), RecordingPrefs::defaultLocale());
    EXPECT_EQ(RecordingPrefs::pauseHotKey(), u"Ctrl+Alt+Super+P"_s);
    // Reading writes nothing.
    EXPECT_FALSE(store().contains(Keys::kind));
    // The computed locale is not stored by a read. Screen modes behave differently: their first
    // read writes the decision down.
    EXPECT_FALSE(store().contains(Keys::locale));
}

TEST(RecordingPrefs, AValueOfTheWrongTypeReadsAsTheDefault)
{
    TempHome home;
    // Each key holds something it cannot be; a text stands in for booleans and numbers,
    // a number for texts.
    const QJsonValue text(u"false"_s), number(7), wholeFloat(2.5), list(QJsonArray{u"a"_s, 3});
    // The text "false" tells the outcomes apart. Converted to a boolean it could give false, but
    // these seven settings must stay at their default, true.
    for (const QString& key : {Keys::onlineIncludesMic, Keys::captureSlides, Keys::recognizeVoices,
                               Keys::stopWhenMeetingEnds, Keys::findSpeakers, Keys::autoSummarize, Keys::autoClean})
        store().set(key, text);
    // A text with digits is not converted either: the getter gives 15, not 20.
    store().set(Keys::autoStopMinutes, u"20"_s);
    for (const QString& key : {Keys::kind, Keys::audioApp, Keys::micDevice, Keys::micDeviceName, Keys::screenRange,
                               Keys::pendingOutline, Keys::locale, Keys::notesFolder, Keys::meetingAction,
                               Keys::summaryLanguage})
        store().set(key, number);
    // One element that is not a text spoils the whole list: the getter returns an empty list and
    // does not keep "a".
    store().set(Keys::recentAudioApps, list);
    // A text is the right type for this key, but it does not parse as a time, so it reads as none.
    store().set(Keys::notesSince, u"yesterday"_s);
    store().set(Keys::pauseHotKey, text);

    EXPECT_TRUE(RecordingPrefs::onlineIncludesMic());
    EXPECT_TRUE(RecordingPrefs::captureSlides());
    EXPECT_TRUE(RecordingPrefs::recognizeVoices());
    EXPECT_TRUE(RecordingPrefs::stopWhenMeetingEnds());
    EXPECT_TRUE(RecordingPrefs::findSpeakers());
    EXPECT_TRUE(RecordingPrefs::autoSummarize());
    EXPECT_TRUE(RecordingPrefs::autoClean());
    EXPECT_EQ(RecordingPrefs::autoStopMinutes(), 15);
    EXPECT_EQ(RecordingPrefs::kind(), RecordingKind::online);
    EXPECT_EQ(RecordingPrefs::audioApp(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::micDevice(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::micDeviceName(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::screenRange(), ScreenRange::window);
    EXPECT_EQ(RecordingPrefs::pendingOutline(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::locale(), RecordingPrefs::defaultLocale());
    EXPECT_EQ(RecordingPrefs::notesFolder(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::meetingAction(), MeetingAction::ask);
    EXPECT_EQ(RecordingPrefs::summaryLanguage(), OutputLanguage::automatic);
    EXPECT_EQ(RecordingPrefs::recentAudioApps(), QStringList());
    EXPECT_EQ(RecordingPrefs::notesSince(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::pauseHotKey(), u"Ctrl+Alt+Super+P"_s);

    // A number with a fraction is not accepted as minutes. 2.5 gives the default 15 and is not cut
    // to 2.
    store().set(Keys::autoStopMinutes, wholeFloat);
    EXPECT_EQ(RecordingPrefs::autoStopMinutes(), 15);
}

TEST(RecordingPrefs, UnknownTextsReadAsTheDefaultCase)
{
    TempHome home;
    // Stored texts begin with a small letter, such as "online" or "record", so this one is unknown
    // to the four keys. An unknown text must lead to the default case and not to an error.
    for (const QString& key : {Keys::kind, Keys::screenRange, Keys::meetingAction, Keys::summaryLanguage})
        store().set(key, u"Online"_s);
    EXPECT_EQ(RecordingPrefs::kind(), RecordingKind::online);
    EXPECT_EQ(RecordingPrefs::screenRange(), ScreenRange::window);
    EXPECT_EQ(RecordingPrefs::meetingAction(), MeetingAction::ask);
    EXPECT_EQ(RecordingPrefs::summaryLanguage(), OutputLanguage::automatic);
}

// Apart from the locale, whose default depends on the machine, the values written here differ from
// their defaults. A write that got lost would therefore show up as a default below.
TEST(RecordingPrefs, EveryValueReadsBackAsWritten)
{
    TempHome home;
    RecordingPrefs::setAudioApp(u"org.mozilla.firefox"_s);
    // The order b, a is deliberate: the list must come back as given and not sorted.
    RecordingPrefs::setRecentAudioApps({u"b"_s, u"a"_s});
    RecordingPrefs::setMicDevice(u"alsa_input.usb"_s);
    RecordingPrefs::setMicDeviceName(u"USB Mic"_s);
    RecordingPrefs::setScreenRange(ScreenRange::custom);
    RecordingPrefs::setCaptureSlides(false);
    RecordingPrefs::setLocale(u"en-GB"_s);
    // Whole seconds in UTC, because the stored text checked below ends at the second and carries a
    // Z.
    const QDateTime since(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());
    RecordingPrefs::setNotesSince(since);
    RecordingPrefs::setRecognizeVoices(false);
    // Zero is a value of its own and must not be taken for a missing setting, which would read as
    // 15.
    RecordingPrefs::setAutoStopMinutes(0);
    RecordingPrefs::setMeetingAction(MeetingAction::record);
    RecordingPrefs::setStopWhenMeetingEnds(false);
    RecordingPrefs::setFindSpeakers(false);
    RecordingPrefs::setAutoSummarize(false);
    RecordingPrefs::setAutoClean(false);
    RecordingPrefs::setSummaryLanguage(OutputLanguage::chineseTraditional);

    // Read through a fresh store: what lies on disk is what counts.
    store().reopen(store().path());
    EXPECT_EQ(RecordingPrefs::audioApp(), u"org.mozilla.firefox"_s);
    EXPECT_EQ(RecordingPrefs::recentAudioApps(), (QStringList{u"b"_s, u"a"_s}));
    EXPECT_EQ(RecordingPrefs::micDevice(), u"alsa_input.usb"_s);
    EXPECT_EQ(RecordingPrefs::micDeviceName(), u"USB Mic"_s);
    EXPECT_EQ(RecordingPrefs::screenRange(), ScreenRange::custom);
    EXPECT_FALSE(RecordingPrefs::captureSlides());
    EXPECT_EQ(RecordingPrefs::locale(), u"en-GB"_s);
    EXPECT_EQ(RecordingPrefs::notesSince(), since);
    // The stored form matters beyond the round trip: files already on disk must stay readable, so
    // times are ISO texts in UTC.
    EXPECT_EQ(store().string(Keys::notesSince), u"2025-03-01T09:30:00Z"_s);
    EXPECT_FALSE(RecordingPrefs::recognizeVoices());
    EXPECT_EQ(RecordingPrefs::autoStopMinutes(), 0);
    EXPECT_EQ(RecordingPrefs::meetingAction(), MeetingAction::record);
    EXPECT_FALSE(RecordingPrefs::stopWhenMeetingEnds());
    EXPECT_FALSE(RecordingPrefs::findSpeakers());
    EXPECT_FALSE(RecordingPrefs::autoSummarize());
    EXPECT_FALSE(RecordingPrefs::autoClean());
    EXPECT_EQ(RecordingPrefs::summaryLanguage(), OutputLanguage::chineseTraditional);
    // Enum values are stored under their names, not as numbers, so reordering an enum does not
    // change what a stored file means.
    EXPECT_EQ(store().string(Keys::summaryLanguage), u"chineseTraditional"_s);
    EXPECT_EQ(store().string(Keys::meetingAction), u"record"_s);
    // Booleans have to be JSON booleans, as the getters do not accept a text in their place.
    EXPECT_EQ(store().value(Keys::captureSlides), QJsonValue(false));
}

TEST(RecordingPrefs, NoneRemovesAnOptionalKeyButAnEmptyOutlineIsKept)
{
    TempHome home;
    // A value is written first so that the removal has something to remove. Setting none must
    // delete the key and not leave a null or an empty text behind.
    RecordingPrefs::setAudioApp(u"x"_s);
    RecordingPrefs::setAudioApp(std::nullopt);
    EXPECT_FALSE(store().contains(Keys::audioApp));
    RecordingPrefs::setMicDevice(u"x"_s);
    RecordingPrefs::setMicDevice(std::nullopt);
    EXPECT_FALSE(store().contains(Keys::micDevice));
    RecordingPrefs::setNotesSince(QDateTime::currentDateTimeUtc());
    RecordingPrefs::setNotesSince(std::nullopt);
    EXPECT_FALSE(store().contains(Keys::notesSince));

    // An empty outline and no outline are different states: the first keeps its key and reads back
    // as an empty text, the second removes the key.
    RecordingPrefs::setPendingOutline(u""_s);
    EXPECT_EQ(RecordingPrefs::pendingOutline(), u""_s);
    RecordingPrefs::setPendingOutline(std::nullopt);
    EXPECT_FALSE(store().contains(Keys::pendingOutline));
}

TEST(RecordingPrefs, TheSourceFollowsKindAndMicrophone)
{
    TempHome home;
    // The source is spread over two keys: web is online without the microphone, meeting is online
    // with it, and mic is inPerson, whatever the microphone flag says.
    RecordingPrefs::setSource(RecordingSource::web);
    EXPECT_EQ(store().string(Keys::kind), u"online"_s);
    EXPECT_EQ(store().value(Keys::onlineIncludesMic), QJsonValue(false));
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::web);

    // Storing mic leaves the microphone choice of the online sources as it was.
    RecordingPrefs::setSource(RecordingSource::mic);
    EXPECT_EQ(store().string(Keys::kind), u"inPerson"_s);
    EXPECT_EQ(store().value(Keys::onlineIncludesMic), QJsonValue(false));
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::mic);
    EXPECT_EQ(RecordingPrefs::kind(), RecordingKind::inPerson);
    // The flag changes while the kind is inPerson, and the source stays mic. It counts again once
    // the kind is online.
    RecordingPrefs::setOnlineIncludesMic(true);
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::mic);

    // Going back to an online source has to rewrite the kind, which was inPerson until here.
    RecordingPrefs::setSource(RecordingSource::meeting);
    EXPECT_EQ(store().string(Keys::kind), u"online"_s);
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::meeting);
}

TEST(RecordingPrefs, TheFirstReadOfAScreenModeDecidesItOnceFromTheEarlierSetting)
{
    // One state of the store before the first read, and the two modes that must come out of it. An
    // empty oldValue means the earlier key was never written, and includesMic tells which online
    // source was in use then: meeting when true, web when false.
    struct Case {
        std::optional<bool> oldValue;  // "onlineRecordsScreen"
        bool includesMic;
        ScreenMode web, meeting;
    };
    // The source in use takes over the old value and the other one gets its default, which is on
    // for web and off for meeting. In the fourth case meeting was in use and did not record, so
    // meeting becomes off and web gets on. Without an old value both take their defaults.
    const Case cases[] = {
        {false, false, ScreenMode::off, ScreenMode::off},  // web was chosen and did not record
        {true, true, ScreenMode::on, ScreenMode::on},       // meeting was chosen and recorded
        {true, false, ScreenMode::on, ScreenMode::off},
        {false, true, ScreenMode::on, ScreenMode::off},
        {std::nullopt, true, ScreenMode::on, ScreenMode::off},
    };
    for (const Case& c : cases) {
        // Created inside the loop so that each case begins with an empty store. A mode decided in
        // one case would otherwise be found by the next.
        TempHome home;
        if (c.oldValue)
            store().set(Keys::onlineRecordsScreen, *c.oldValue);
        // The flag has to be in place before the first read, because that read settles the mode
        // for good.
        RecordingPrefs::setOnlineIncludesMic(c.includesMic);
        EXPECT_EQ(RecordingPrefs::screenMode(RecordingSource::web), c.web);
        EXPECT_EQ(RecordingPrefs::screenMode(RecordingSource::meeting), c.meeting);
        // The getters above have written their decision, in the same text form that a setter would
        // use.
        EXPECT_EQ(store().string(Keys::screenModeWeb), ScreenModes::rawValue(c.web));
        EXPECT_EQ(store().string(Keys::screenModeMeeting), ScreenModes::rawValue(c.meeting));
        // Decided: a later change of the inputs no longer matters, and the old key stays.
        RecordingPrefs::setOnlineIncludesMic(!c.includesMic);
        // With the flag turned round, deciding anew could give another result. In the first case
        // web would go from off to on.
        EXPECT_EQ(RecordingPrefs::screenMode(RecordingSource::web), c.web);
        EXPECT_EQ(store().value(Keys::onlineRecordsScreen).has_value(), c.oldValue.has_value());
    }
}

TEST(RecordingPrefs, StoredScreenModesAndTheMicSource)
{
    TempHome home;
    store().set(Keys::onlineRecordsScreen, u"yes"_s);  // not a boolean: no old value
    // An unknown text counts as undecided. There is no usable old value either, so web gets its
    // default, on.
    store().set(Keys::screenModeWeb, u"whatever"_s);
    EXPECT_EQ(RecordingPrefs::screenMode(RecordingSource::web), ScreenMode::on);
    store().set(Keys::screenModeWeb, u"off"_s);
    EXPECT_EQ(RecordingPrefs::screenMode(RecordingSource::web), ScreenMode::off);

    RecordingPrefs::setScreenMode(ScreenMode::on, RecordingSource::meeting);
    EXPECT_EQ(store().string(Keys::screenModeMeeting), u"on"_s);
    // A microphone recording has no screen to capture, so its mode reads as off even after on was
    // set.
    RecordingPrefs::setScreenMode(ScreenMode::on, RecordingSource::mic);
    EXPECT_EQ(RecordingPrefs::screenMode(RecordingSource::mic), ScreenMode::off);

    // Without an argument the mode is that of the current source. Here meeting was set to on and
    // web to off, and switching sources must leave both stored modes alone.
    RecordingPrefs::setSource(RecordingSource::meeting);
    EXPECT_EQ(RecordingPrefs::screenMode(), ScreenMode::on);
    RecordingPrefs::setSource(RecordingSource::web);
    EXPECT_EQ(RecordingPrefs::screenMode(), ScreenMode::off);
    RecordingPrefs::setSource(RecordingSource::mic);
    EXPECT_EQ(RecordingPrefs::screenMode(), ScreenMode::off);
}

TEST(RecordingPrefs, TheDefaultSpeechLocaleFollowsLanguageAndRegion)
{
    // The region is passed separately from the language tag, and nullopt stands for no region
    // given.
    struct Case {
        QString language;
        std::optional<QString> region;
        QString locale;
    };
    // A country in the tag wins over the separate region: fr-CA with FR stays fr-CA. The 419 in
    // es-419 means Latin America and is no country, so US can step in and give es-US, while
    // without a region it becomes es-MX. For Chinese the region can outweigh the script, as
    // zh-Hans with TW gives zh-TW. Old codes and underscores are understood (iw, en_GB), an
    // unknown region falls back to the language's usual one, and a language without speech
    // support, such as eo, gives en-US.
    const Case cases[] = {
        {u""_s, std::nullopt, u"en-US"_s},         {u"zh-Hant-HK"_s, std::nullopt, u"zh-HK"_s},
        {u"zh-Hant"_s, u"SG"_s, u"zh-TW"_s},      {u"zh-Hans"_s, u"TW"_s, u"zh-TW"_s},
        {u"zh-Hans-CN"_s, u"MO"_s, u"zh-CN"_s},   {u"yue"_s, std::nullopt, u"zh-HK"_s},
        {u"zh"_s, std::nullopt, u"zh-CN"_s},      {u"en"_s, u"IN"_s, u"en-IN"_s},
        {u"en-XX"_s, std::nullopt, u"en-US"_s},   {u"es-419"_s, std::nullopt, u"es-MX"_s},
        {u"es-419"_s, u"US"_s, u"es-US"_s},       {u"nn-NO"_s, std::nullopt, u"nb-NO"_s},
        {u"iw"_s, std::nullopt, u"he-IL"_s},      {u"sv"_s, std::nullopt, u"sv-SE"_s},
        {u"eo"_s, std::nullopt, u"en-US"_s},      {u"fr-CA"_s, u"FR"_s, u"fr-CA"_s},
        {u"en_GB"_s, std::nullopt, u"en-GB"_s},   {u"pt"_s, u"XX"_s, u"pt-BR"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingPrefs::defaultLocale(c.language, c.region), c.locale) << c.language.toStdString();
}

TEST(RecordingPrefs, TheLanguagePickersOfferEverySpeechLanguageByName)
{
    // The names depend on the interface language, so it is fixed before the list is built. With
    // false the names come out in Chinese.
    L10n::useInterfaceLanguage(false);
    const auto options = RecordingPrefs::speechLanguageOptions();
    // Has to stop the test on a mismatch, since index 26 below would be out of bounds in a shorter
    // list.
    ASSERT_EQ(options.size(), 54u);
    EXPECT_EQ(options.front().first, u"en-US"_s);
    // The position is checked along with the name, because the pickers show the list in this order
    // and it is not sorted by code.
    EXPECT_EQ(options[26], std::make_pair(u"zh-CN"_s, u"普通话（简体）"_s));
    EXPECT_EQ(options.back().first, u"vi-VN"_s);
}

TEST(RecordingSource, TextsAndCaptureLabels)
{
    TempHome home;
    EXPECT_EQ(RecordingSources::title(RecordingSource::web), u"听线上分享"_s);
    EXPECT_EQ(RecordingSources::subtitle(RecordingSource::meeting), u"我也要发言"_s);
    EXPECT_EQ(RecordingSources::symbol(RecordingSource::mic), u"person.2"_s);

    // Both modes are set explicitly, so the labels below do not depend on a first read deciding
    // them.
    RecordingPrefs::setScreenMode(ScreenMode::on, RecordingSource::web);
    RecordingPrefs::setScreenMode(ScreenMode::off, RecordingSource::meeting);
    // The labels are joined from parts: the computer's sound, then the microphone for a meeting,
    // then the picture if the source's screen mode is on.
    EXPECT_EQ(RecordingSources::captureLabels(RecordingSource::web), u"电脑声音 · 画面"_s);
    EXPECT_EQ(RecordingSources::captureLabels(RecordingSource::meeting), u"电脑声音 · 我的麦克风"_s);
    EXPECT_EQ(RecordingSources::captureLabels(RecordingSource::mic), u"麦克风"_s);
    // This overload takes the choices as arguments. A given app name replaces the general words
    // for the computer's sound.
    EXPECT_EQ(RecordingSources::captureLabels(RecordingKind::online, u"Zoom"_s, true, ScreenMode::on),
              u"Zoom 的声音 · 我的麦克风 · 画面"_s);
}

TEST(RecordingPrefs, ThePauseHotKeyShowsWhatIsStored)
{
    TempHome home;
    // The hot key is stored as an object of key code and modifiers and turned into text for
    // display. This is also why a plain text under this key reads as the default.
    store().set(Keys::pauseHotKey, QJsonObject{{u"keyCode"_s, 49}, {u"modifiers"_s, 0x1000}});
    EXPECT_EQ(RecordingPrefs::pauseHotKey(), u"Ctrl+Space"_s);
}
