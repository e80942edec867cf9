#include "JobsFixture.h"

#include "platform/notifications/NotificationServer.h"
#include "platform/hotkeys/HotKeySuite.h"
#include "services/GlobalHotKey.h"
#include "services/HotKeyLink.h"
#include "support/ShortcutsStandIn.h"

#include <QDBusMessage>

using namespace Qt::StringLiterals;
using Role = AppModel::HotKeyRole;

// The model's three keys pressed through a private X server with xdotool, acting
// on a recorder the test plays.
class AppModelHotKeysTest : public JobsFixture, protected HotKeySuite {
protected:
    using HotKeySuite::server;  // the X server, not the notification one

    static void SetUpTestSuite() { startHotKeys(); }
    static void TearDownTestSuite() { stopHotKeys(); }
    void SetUp() override
    {
        JobsFixture::SetUp();
        ASSERT_TRUE(server->isRunning() && grabber->isAvailable());
        services.hotKeys = grabber;
    }

    static bool press(const QString& keys) { return server->xdotool({u"key"_s, keys}); }
};

TEST_F(AppModelHotKeysTest, TheKeysStartMarkPauseAndStopARecording)
{
    AppModel& m = makeScripted();
    m.registerHotKeys();
    ASSERT_TRUE(press(u"ctrl+alt+super+r"_s));
    ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
    EXPECT_EQ(m.route(), Route::record());

    ASSERT_TRUE(press(u"ctrl+alt+super+m"_s));
    ASSERT_TRUE(waitFor([&] { return !pane->shown.empty(); }));
    EXPECT_EQ(pane->shown, std::vector<double>{37});  // 5 s before the press
    const qint64 revision = m.revision();
    pane->save(u"要查"_s, MarkKind::lookup);
    EXPECT_EQ(scripted->marks().at(0).note, u"要查"_s);
    EXPECT_EQ(scripted->marks().at(0).kind, MarkKind::lookup);
    EXPECT_EQ(m.revision(), revision + 1);

    ASSERT_TRUE(press(u"ctrl+alt+super+p"_s));
    ASSERT_TRUE(waitFor([&] { return scripted->paused(); }));
    // Paused: the mark key sets no mark and opens no panel.
    ASSERT_TRUE(press(u"ctrl+alt+super+m"_s));
    ASSERT_TRUE(press(u"ctrl+alt+super+p"_s));
    ASSERT_TRUE(waitFor([&] { return !scripted->paused(); }));
    EXPECT_EQ(scripted->marks().size(), 1u);
    EXPECT_EQ(pane->shown.size(), 1u);

    const QString id = scripted->current()->id;
    EXPECT_EQ(pane->closes, 0) << "pausing leaves the note panel up";
    ASSERT_TRUE(press(u"ctrl+alt+super+r"_s));
    ASSERT_TRUE(waitFor([&] { return !scripted->isRecording(); }));
    EXPECT_EQ(scripted->stops, 1);
    EXPECT_GE(pane->closes, 1) << "the note panel goes with the recording";
    EXPECT_EQ(library().meta(id)->state, SessionMeta::State::ready);
    // 42 s with a mark: kept provisionally, and the page shows it.
    EXPECT_EQ(m.route(), Route::session(id));
    EXPECT_EQ(library().meta(id)->awaitingKeep, true);

    // Nothing recording and no page open for review: the mark key does nothing.
    ASSERT_TRUE(press(u"ctrl+alt+super+m"_s));
    ASSERT_TRUE(press(u"ctrl+alt+super+p"_s));
    settle();
    EXPECT_EQ(scripted->pauseToggles, 2);
    EXPECT_EQ(pane->shown.size(), 1u);
}

TEST_F(AppModelHotKeysTest, ACombinationOfAnotherRoleIsRefusedAndTheKeysStay)
{
    AppModel& m = makeScripted();
    m.registerHotKeys();
    EXPECT_FALSE(m.setHotKey(HotKeyCombo::defaultRecord, Role::mark));
    EXPECT_FALSE(RecordingPrefs::string(RecordingPrefs::Keys::markHotKey));
    EXPECT_EQ(m.hotKey(Role::mark), HotKeyCombo::defaultMark);
    // Its own combination is no conflict.
    EXPECT_TRUE(m.setHotKey(HotKeyCombo::defaultPause, Role::pause));

    ASSERT_TRUE(press(u"ctrl+alt+super+r"_s));
    ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
    ASSERT_TRUE(press(u"ctrl+alt+super+m"_s));
    EXPECT_TRUE(waitFor([&] { return pane->shown.size() == 1; }));
    ASSERT_TRUE(press(u"ctrl+alt+super+p"_s));
    EXPECT_TRUE(waitFor([&] { return scripted->paused(); }));

    // A combination another program holds: refused, and everything stays as it was.
    HotKeyGrabber other(server->display());
    const auto held = other.grab(HotKeyChord{u"D"_s, true, true, false, false}, [] {});
    const HotKeyCombo taken{2, HotKeyCombo::control | HotKeyCombo::option};
    EXPECT_FALSE(m.setHotKey(taken, Role::record));
    EXPECT_EQ(m.hotKey(Role::record), HotKeyCombo::defaultRecord);
    EXPECT_FALSE(RecordingPrefs::string(RecordingPrefs::Keys::recordHotKey));
    ASSERT_TRUE(press(u"ctrl+alt+super+r"_s));
    EXPECT_TRUE(waitFor([&] { return !scripted->isRecording(); }));
}

TEST_F(AppModelHotKeysTest, ANewCombinationIsKeptForTheNextStart)
{
    const HotKeyCombo combo{1, HotKeyCombo::control | HotKeyCombo::option};  // Ctrl+Alt+S
    {
        AppModel& m = makeScripted();
        m.registerHotKeys();
        ASSERT_TRUE(m.setHotKey(combo, Role::record));
        // The old combination is free again, the new one acts.
        ASSERT_TRUE(press(u"ctrl+alt+super+r"_s));
        settle();
        EXPECT_TRUE(scripted->starts.empty());
        model.reset();
    }
    AppModel& again = makeScripted();
    EXPECT_EQ(again.hotKey(Role::record), combo);
    EXPECT_EQ(again.hotKey(Role::mark), HotKeyCombo::defaultMark);
    again.registerHotKeys();
    ASSERT_TRUE(press(u"ctrl+alt+s"_s));
    EXPECT_TRUE(waitFor([&] { return scripted->isRecording(); }));

    // While the settings listen for a new combination no key acts.
    again.unregisterHotKeys();
    ASSERT_TRUE(press(u"ctrl+alt+s"_s));
    settle();
    EXPECT_EQ(scripted->stops, 0);
}

// On Wayland the desktop's own shortcuts, through its portal: the three keys bound in one
// session with the triggers the user chose here, and the desktop's presses act.
TEST_F(AppModelHotKeysTest, TheDesktopsShortcutsPortalBindsTheKeysAndItsPressesAct)
{
    PrivateBus portalBus;
    ASSERT_TRUE(portalBus.isRunning());
    ShortcutsStandIn portal(portalBus.address());
    ASSERT_TRUE(portal.isRegistered());
    QDBusConnection app = portalBus.connect(u"app-keys"_s);
    AppModel& m = makeScripted();
    m.useDesktopShortcuts(app);
    ASSERT_TRUE(waitFor([&] { return portal.bindings().size() == 3; }));
    EXPECT_EQ(portal.sessions(), 1);
    const auto preferred = [&](const QString& id) {
        for (const auto& b : portal.bindings())
            if (b.id == id)
                return b.preferred;
        return QString();
    };
    EXPECT_EQ(preferred(u"record"_s), u"CTRL+ALT+LOGO+r"_s);
    EXPECT_EQ(preferred(u"mark"_s), u"CTRL+ALT+LOGO+m"_s);
    EXPECT_EQ(preferred(u"pause"_s), u"CTRL+ALT+LOGO+p"_s);
    EXPECT_EQ(portal.bindings().front().description, u"开始或停止录制"_s);

    // The X server's keys are not taken beside the desktop's.
    ASSERT_TRUE(press(u"ctrl+alt+super+r"_s));
    settle();
    EXPECT_TRUE(scripted->starts.empty());

    portal.press(u"record"_s);
    ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
    // Another session's press, or another program's under the portal's name, does nothing.
    portal.press(u"pause"_s, u"/org/freedesktop/portal/desktop/session/1_99/other"_s);
    QDBusConnection other = portalBus.connect(u"other-keys"_s);
    QDBusMessage forged = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.GlobalShortcuts"_s, u"Activated"_s);
    forged << QVariant::fromValue(QDBusObjectPath(portal.bindings().back().session)) << u"pause"_s << qulonglong(1)
           << QVariantMap();
    other.send(forged);
    portal.press(u"mark"_s);
    ASSERT_TRUE(waitFor([&] { return pane->shown.size() == 1; }));
    EXPECT_FALSE(scripted->paused()) << "only the portal's own press for our session counts";

    // A new combination chosen here: the three are bound again, in a new session.
    const HotKeyCombo combo{1, HotKeyCombo::control | HotKeyCombo::option};  // Ctrl+Alt+S
    EXPECT_TRUE(m.setHotKey(combo, Role::record));
    ASSERT_TRUE(waitFor([&] { return portal.bindings().size() == 6; }));
    EXPECT_EQ(portal.sessions(), 2);
    EXPECT_EQ(portal.bindings()[3].preferred, u"CTRL+ALT+s"_s);
    EXPECT_FALSE(m.setHotKey(HotKeyCombo::defaultMark, Role::record)) << "another role's is still refused";
    // Bound again as they were (the settings let the keys go while they listen for a new one).
    ASSERT_TRUE(waitFor([&] { return portal.bindings().size() == 9; }));
    EXPECT_EQ(portal.bindings()[6].preferred, u"CTRL+ALT+s"_s);
    settle();
    portal.press(u"record"_s);
    EXPECT_TRUE(waitFor([&] { return !scripted->isRecording(); }));
    QDBusConnection::disconnectFromBus(u"other-keys"_s);
    QDBusConnection::disconnectFromBus(u"app-keys"_s);
}

// GNOME's custom shortcuts run Orlatch with a hot key's link; a later start hands it over.
// Only a link with this installation's key acts: a web page's link to Orlatch cannot record.
TEST_F(AppModelHotKeysTest, AHotKeysLinkActsOnlyWithThisInstallationsKey)
{
    AppModel& m = makeScripted();
    const QString record = HotKeyLink::url(u"record"_s);
    EXPECT_TRUE(record.startsWith(u"orlatch://hotkey/record?key="_s)) << record.toStdString();
    EXPECT_EQ(HotKeyLink::url(u"record"_s), record) << "the same key from then on";
    for (const QString& forged :
         {u"orlatch://hotkey/record"_s, u"orlatch://hotkey/record?key=0123456789abcdef0123456789abcdef"_s,
          u"orlatch://hotkey/shutdown?key="_s + record.section(u'=', 1), u"kest://hotkey/record?key="_s + record.section(u'=', 1)}) {
        EXPECT_FALSE(m.runHotKeyLink(forged)) << forged.toStdString();
    }
    settle();
    EXPECT_TRUE(scripted->starts.empty());
    EXPECT_TRUE(m.runHotKeyLink(record));
    ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
    EXPECT_TRUE(m.runHotKeyLink(HotKeyLink::url(u"pause"_s)));
    EXPECT_TRUE(waitFor([&] { return scripted->paused(); }));
}

// Marks and the small edits of a saved recording; no key presses needed.
using AppModelMarksTest = JobsFixture;

TEST_F(AppModelMarksTest, ReviewMarksKeepASecondApart)
{
    const SessionMeta meta = addRecording(3);
    AppModel& m = makeScripted();
    m.addReviewMark(meta.id, 10);
    m.addReviewMark(meta.id, 10.6);
    m.addReviewMark(meta.id, 9);
    ASSERT_EQ(library().marks(meta.id).size(), 2u);
    EXPECT_EQ(library().marks(meta.id)[0].time, 9);
    EXPECT_EQ(pane->shown, (std::vector<double>{10, 9}));
    pane->save(u"查一下"_s, MarkKind::question);
    EXPECT_EQ(scripted->updates, QStringList{meta.id + u" 9 查一下"_s});

    // The review marker gets the mark key while nothing is recorded.
    int reviewed = 0;
    m.reviewMarker() = AppModel::ReviewMarker{QUuid::createUuid(), [&] { ++reviewed; }};
    m.markHotKeyPressed(true);
    EXPECT_EQ(reviewed, 1);
}

TEST_F(AppModelMarksTest, DeletingMarksAndRenaming)
{
    const SessionMeta meta = addRecording(3);
    library().saveMarks({{5, u"a"_s, std::nullopt}, {5, u"b"_s, std::nullopt}, {8, u"c"_s, std::nullopt}}, meta.id);
    AppModel& m = makeScripted();
    m.deleteMark(meta.id, 5);
    ASSERT_EQ(library().marks(meta.id).size(), 1u);
    EXPECT_EQ(library().marks(meta.id)[0].note, u"c"_s);

    // The recording in progress keeps its marks.
    m.startRecordingFromSetup();
    ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
    const QString live = scripted->current()->id;
    library().saveMarks({{1, u"x"_s, std::nullopt}}, live);
    m.deleteMark(live, 1);
    EXPECT_EQ(library().marks(live).size(), 1u);

    const qint64 revision = m.revision();
    m.rename(meta.id, u"   "_s);
    m.rename(meta.id, u" 讲座 "_s);
    EXPECT_EQ(m.revision(), revision);
    m.rename(meta.id, u" 新标题\n"_s);
    EXPECT_EQ(library().meta(meta.id)->title, u"新标题"_s);
    EXPECT_FALSE(library().meta(meta.id)->titleIsAutomatic);
    EXPECT_GT(m.revision(), revision);
}

// Starting and stopping with the saved setup, and from a detected meeting.
using AppModelRecordingTest = JobsFixture;

TEST_F(AppModelRecordingTest, TheSetupStartsTheRecordingAndThePendingOutlineGoesWithIt)
{
    RecordingPrefs::setRaw(RecordingPrefs::Keys::kind, u"lecture"_s);  // unknown: online
    RecordingPrefs::setOnlineIncludesMic(false);
    RecordingPrefs::setAudioApp(u"org.mozilla.firefox"_s);
    RecordingPrefs::setScreenMode(ScreenMode::on, RecordingSource::web);
    RecordingPrefs::setLocale(u"en-US"_s);
    RecordingPrefs::setPendingOutline(u"1. 开场"_s);
    scripted->startSucceeds = false;
    AppModel& m = makeScripted();
    m.setRoute(Route::settings());
    // The recorder is asked first, the record page follows: on a busy machine building it takes a
    // second or more, which the first words must not wait for.
    std::vector<size_t> startsAtRouteChange;
    QObject::connect(&m, &AppModel::routeChanged, [&] { startsAtRouteChange.push_back(scripted->starts.size()); });
    m.toggleRecording();
    ASSERT_TRUE(waitFor([&] { return scripted->starts.size() == 1; }));
    settle();
    EXPECT_EQ(m.route(), Route::record());
    EXPECT_EQ(startsAtRouteChange, std::vector<size_t>{1});
    const ScriptedRecorder::Start& s = scripted->starts[0];
    EXPECT_EQ(s.kind, RecordingKind::online);
    EXPECT_FALSE(s.includesMic);
    EXPECT_EQ(s.app, u"org.mozilla.firefox"_s);
    EXPECT_EQ(s.screen, ScreenMode::on);
    EXPECT_EQ(s.locale, u"en-US"_s);
    EXPECT_FALSE(s.title);
    // Nothing started: the outline waits for the next start.
    EXPECT_EQ(RecordingPrefs::pendingOutline(), u"1. 开场"_s);

    scripted->startSucceeds = true;
    m.toggleRecording();
    ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
    settle();
    EXPECT_EQ(library().outline(scripted->current()->id), u"1. 开场"_s);
    EXPECT_EQ(RecordingPrefs::pendingOutline(), u""_s);
    EXPECT_EQ(m.sessions().size(), 1u);

    // While the recorder finishes, the toggle does nothing.
    scripted->setPhase(Recorder::Phase::finishing);
    m.toggleRecording();
    settle();
    EXPECT_EQ(scripted->stops, 0);
    EXPECT_EQ(scripted->starts.size(), 2u);
}

TEST_F(AppModelRecordingTest, AMeetingRecordsItsAppAndTheScreenOnlyFromTheCard)
{
    RecordingPrefs::setScreenMode(ScreenMode::on, RecordingSource::meeting);
    AppModel& m = makeScripted();
    const MeetingScan::Meeting webex{u"com.webex.meetingmanager"_s, std::nullopt, u"Webex"_s, std::nullopt};
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        m.startRecording(webex, quick);
        ASSERT_TRUE(waitFor([&] { return scripted->isRecording(); }));
        const ScriptedRecorder::Start& s = scripted->starts.back();
        EXPECT_EQ(s.app, u"com.webex.meetingmanager"_s);
        EXPECT_TRUE(s.includesMic);
        EXPECT_EQ(s.kind, RecordingKind::online);
        EXPECT_EQ(s.screen, quick ? ScreenMode::off : ScreenMode::on);
        EXPECT_EQ(s.title, u"Webex 会议"_s);
        // A meeting while one is recorded is not started.
        m.startRecording(webex, quick);
        settle();
        EXPECT_EQ(scripted->starts.size(), quick ? 1u : 2u);
        m.stopRecording();
        ASSERT_TRUE(waitFor([&] { return !scripted->isRecording(); }));
    }
}
