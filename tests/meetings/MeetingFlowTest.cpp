/*
 * Runs the whole way of a meeting with real parts: a helper app that records and maps a window,
 * the recorder, the model, and the meeting center with its card. The fixture starts an X server
 * and installs the helper as a desktop app, then builds the parts in order of dependence and takes
 * them down in reverse. A test sets the preferences, starts the helper and lets qWaitFor() turn
 * the event loop until the center, card or recorder reaches the awaited state. Finished recordings
 * collect in one list, which several tests use as the sign that a recording has stopped.
 */
#include "meetings/MeetingCard.h"
#include "meetings/MeetingCenter.h"
#include "meetings/MeetingLiveService.h"

#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "base/Settings.h"
#include "platform/audio/AppFolders.h"
#include "platform/windows/WindowList.h"
#include "RecorderFixture.h"
#include "services/RecordingPrefs.h"
#include "support/ScopedEnv.h"
#include "TestWindow.h"
#include "XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Needed for the same reason as in any program with static QML plugins: without the import the
// card's module may not be linked in.
Q_IMPORT_QML_PLUGIN(Orlatch_MeetingsPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_KitPlugin)

using namespace Qt::StringLiterals;

namespace {

// The whole meeting road on a desktop and a sound server of the test's own:
// a stand-in meeting app (a desktop entry whose program records from the
// virtual microphone and maps a window), the real recorder, the central model,
// the meeting center and its card.
class MeetingFlowTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        // A return in the base's SetUp() ends only that function, so a skip or fatal failure there
        // has to be looked for here before its members are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        x = std::make_unique<XServer>();
        ASSERT_TRUE(x->isRunning());
        wm = std::make_unique<WindowManager>(x->display());
        // Set before the app's parts are built and the helper is started, since the helper
        // inherits the environment and opens its window on this display.
        display = std::make_unique<ScopedEnv>("DISPLAY", x->display());
        ASSERT_TRUE(wm->waitUntilManaging());

        apps = std::make_unique<AppFolders>(home.path());
        // The helper gets a path of its own under the test's home, and the desktop entry names
        // that path as its program. This is how a running process can be traced back to the entry.
        program = apps->program(home.path(u"opt/zoom/zoom"_s), QString::fromUtf8(ORLATCH_MEETING_APP_HELPER));
        entry = apps->entry(apps->system(), u"us.zoom.Zoom.desktop"_s, u"Zoom Workplace"_s, program);
        RecordingPrefs::setLocale(u"en-US"_s);
        RecordingPrefs::setStopWhenMeetingEnds(true);

        controller = std::make_shared<RecordingController>(*store, *notifier);
        // Registered before any recording can start. The slot holds this fixture, so the
        // controller has to go before the fixture does.
        QObject::connect(controller.get(), &Recorder::finished,
                         [this](const SessionMeta& meta) { finished.push_back(meta); });
        card = std::make_unique<MeetingCard>();
        // The center works on the card it is given here and does not own it, so the card is made
        // first and destroyed last of the two.
        center = std::make_unique<MeetingCenter>(controller, *card);
        AppServices services;
        services.recorder = controller;
        // The service gets a function that looks the center up when it is called, not the center
        // itself.
        services.live = std::make_shared<MeetingLiveService>(std::make_shared<LiveService>(),
                                                             [this]() -> MeetingCenter& { return *center; });
        model = std::make_unique<AppModel>(*store, services);
    }
    void TearDown() override
    {
        if (HasFailure()) {  // what the app said, to tell why
            AppLog::flush();
            std::fprintf(stderr, "%s\n", readFile(AppPaths::defaultRoot() + u"/Logs/orlatch.log"_s).constData());
        }
        // A failed test can leave the helper running. It goes first, while its display still
        // exists, and the wait keeps QProcess from being destroyed with a live child.
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished(5'000);
        }
        // After a skipped SetUp() there is no controller. A recording still under way is stopped
        // while the store and the other parts it needs are alive.
        if (controller && controller->phase() != Recorder::Phase::idle)
            QCoro::waitFor(controller->stop());
        // The reverse of the order in SetUp(): what uses a part goes before the part. The base
        // comes last because the controller refers to its store and notifier.
        model.reset();
        center.reset();
        card.reset();
        controller.reset();
        display.reset();
        wm.reset();
        x.reset();
        RecorderTest::TearDown();
    }

    // The meeting app starts: its window and its record stream are up.
    bool startMeeting()
    {
        // The argument becomes the window's title, and "Zoom Meeting" is one of the titles known
        // as a meeting's.
        helper.start(program, {u"Zoom Meeting"_s});
        // The wait also ends when the helper quits early. There is then no "ready" to read, and
        // the call gives false without using up the 20 s.
        return helper.waitForStarted(10'000)
               && QTest::qWaitFor([&] { return helper.canReadLine() || helper.state() != QProcess::Running; }, 20'000)
               && helper.readLine().trimmed() == "ready";
    }
    QQuickItem* item(const char* name) const
    {
        // Looked up anew at each call, because the card makes and drops its panel as the forms
        // change.
        return card->panel() ? card->panel()->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    QString text(const char* name) const
    {
        const QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    void click(const char* name)
    {
        QQuickItem* button = item(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(card->panel(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }
    // A picture of the card to look at, and a check that it was drawn.
    void shoot(const QString& name)
    {
        ASSERT_TRUE(card->panel());
        const QImage image = card->panel()->grabWindow();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), int(420 * card->panel()->devicePixelRatio()));
        // ORLATCH_MEETING_SHOTS names a folder to keep the pictures in; without it they go to the
        // test's home.
        const QString dir = qEnvironmentVariable("ORLATCH_MEETING_SHOTS", home.path(u"shots"_s));
        QDir().mkpath(dir);
        image.save(dir + u"/"_s + name + u".png"_s);
    }

    // Declared in the order they are built, so that even without TearDown() the members would be
    // destroyed with the users of a part before the part itself.
    std::unique_ptr<XServer> x;
    std::unique_ptr<WindowManager> wm;
    std::unique_ptr<ScopedEnv> display;
    std::unique_ptr<AppFolders> apps;
    QString program, entry;
    QProcess helper;
    std::shared_ptr<RecordingController> controller;
    std::unique_ptr<MeetingCard> card;
    std::unique_ptr<MeetingCenter> center;
    std::unique_ptr<AppModel> model;
};

}  // namespace

TEST_F(MeetingFlowTest, AnOfferedMeetingIsRecordedAndStopsByItselfWhenItEnds)
{
    RecordingPrefs::setMeetingAction(MeetingAction::ask);
    ASSERT_TRUE(startMeeting());
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->panel() != nullptr; }, 20'000)) << "no card";
    // A sighting has to last 3 s, and the scans are about 2 s apart: seen at 0, 2 and 4 s, the
    // meeting is due at the third.
    EXPECT_GE(since.elapsed(), 3000) << "offered only once seen for 3 s";
    EXPECT_EQ(card->panel()->objectName(), u"meetingCard"_s);
    EXPECT_EQ(text("meetingCard.title"), u"\u2068Zoom\u2069 会议开始了"_s);
    shoot(u"ask"_s);

    click("meetingCard.record");
    EXPECT_FALSE(card->panel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->phase() == Recorder::Phase::recording; }, 30'000));
    ASSERT_TRUE(controller->current());
    // Kept now, because current() belongs to the running recording and the checks after the stop
    // need the id.
    const QString id = controller->current()->id;
    // The app's name comes from its desktop entry, while the recording's title uses the shorter
    // meeting name, "Zoom".
    EXPECT_EQ(controller->recordedAppName(), u"Zoom Workplace"_s) << "a recording of that app";
    EXPECT_TRUE(controller->current()->title.startsWith(u"Zoom 会议"_s)) << controller->current()->title.toStdString();

    // The recorder has seen the meeting going on before it ends (its sound alone tells nothing of
    // that: on a busy machine what was held during the start comes in at once).
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->watchesMeetingEnd(); }, 30'000)) << "the meeting was not seen";

    // The meeting ends: the app quits, the card counts down, the recording stops by itself.
    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10'000));
    // The app has quit, so the countdown needs no 10 s of quiet first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isShowingEnding(); }, 30'000)) << "no countdown";
    EXPECT_EQ(text("meetingCard.title"), u"会议好像结束了"_s);
    shoot(u"ending"_s);
    QList<int> shown;
    // The predicate doubles as a recorder: each time it is polled it notes the seconds left if
    // they have changed, until the recording has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (card->isShowingEnding() && (shown.isEmpty() || shown.last() != card->model().secondsLeft()))
            shown.append(card->model().secondsLeft());
        return !finished.empty();
    }, 30'000)) << "did not stop by itself";
    // A slow machine may skip some seconds between polls, so not all 15 values are asked for, only
    // enough to show that it counted.
    ASSERT_GE(shown.size(), 5);
    EXPECT_EQ(shown.first(), 15);
    EXPECT_LE(shown.last(), 2);
    // Read backwards the values must rise, which means that the countdown never went up.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card->panel(); }, 30'000)) << "the countdown card goes with the stop";
    EXPECT_EQ(controller->meetingEndsIn(), std::nullopt);

    // It went through the chain: saved, and held for the keep question as a short recording.
    EXPECT_EQ(finished.front().id, id);
    // The chain works on after finished is signalled, so the store is polled and not read once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->meta(id) && store->meta(id)->awaitingKeep == true; }, 30'000));
    EXPECT_EQ(store->meta(id)->state, SessionMeta::State::ready);
    EXPECT_TRUE(QTest::qWaitFor([&] { return noticeTitles().contains(u"会议结束，已自动停止录制"_s); }, 30'000));
}

TEST_F(MeetingFlowTest, TheScanRestsWhileNoAppTakesInputAndGoesOnWhenAMeetingStarts)
{
    RecordingPrefs::setMeetingAction(MeetingAction::ask);
    // Has to be checked before the event loop turns, as the first scan finds no input and puts the
    // scanning to rest.
    ASSERT_TRUE(center->isScanning()) << "the first scan comes 2 s after the start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !center->isScanning(); }, 10'000)) << "nothing takes input";
    ASSERT_TRUE(startMeeting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return center->isScanning(); }, 10'000)) << "the meeting's stream wakes it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->panel() != nullptr; }, 20'000)) << "and the meeting is offered";

    // The meeting ends: once its stream is gone, the scan rests again.
    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10'000));
    // Resting again shows that one meeting does not leave the scan running for good.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !center->isScanning(); }, 10'000));
}

TEST_F(MeetingFlowTest, ARefusalPressedWhileTheAutomaticRecordingStartsIsKept)
{
    RecordingPrefs::setMeetingAction(MeetingAction::record);
    // The user refuses the moment the card says the meeting is being recorded,
    // before the recorder has made the recording's folder.
    bool hadRecord = true;
    // The slot runs inside the signal, at the very moment the card appears. hadRecord starts as
    // true, so the check below also fails if the slot never ran.
    QObject::connect(card.get(), &MeetingCard::shown, card.get(), [&] {
        // Other forms signal shown too, and on those secondary() would be a different press.
        if (card->model().content().kind != MeetingCardContent::Kind::recording)
            return;
        hadRecord = controller->current().has_value();
        MeetingCardForm* form = card->panel()->findChild<MeetingCardForm*>();
        ASSERT_TRUE(form);
        form->secondary();
    });
    ASSERT_TRUE(startMeeting());
    // Nobody stops the recording here: the refusal has to be remembered until the recording exists
    // and then end it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.empty(); }, 40'000)) << "the refused recording was not stopped";
    EXPECT_FALSE(hadRecord);
    const QString id = finished.front().id;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->meta(id); }, 30'000)) << "not moved to the Trash";
    EXPECT_TRUE(QDir(home.path(u"xdg-data/Trash/files"_s)).exists() || !store->meta(id));
    // The remembered id is used up with the recording it was meant for, and asking for the same id
    // again gives false.
    EXPECT_EQ(center->discardID(), std::nullopt) << "consumed by the after-recording handler";
    EXPECT_FALSE(center->consumeDiscard(id)) << "once";
}

TEST_F(MeetingFlowTest, MeetingsAreIgnoredWhileTheSettingIsOffAndADeclinedOneIsNotOfferedAgain)
{
    RecordingPrefs::setMeetingAction(MeetingAction::off);
    ASSERT_TRUE(startMeeting());
    // The name in the key is the meeting's, "Zoom", not the "Zoom Workplace" of the desktop entry.
    const QString key = MeetingDetector::key(entry, u"Zoom"_s);
    // Three scans' time with the meeting going on: nothing is stepped, nothing shown.
    QElapsedTimer off;
    off.start();
    // The wait is meant to run out: for 6.5 s neither a card nor a sighting may turn up.
    EXPECT_FALSE(QTest::qWaitFor([&] { return card->panel() != nullptr || !center->detector().lastSeen().isEmpty(); }, 6'500));
    EXPECT_TRUE(center->detector().since().isEmpty());

    RecordingPrefs::setMeetingAction(MeetingAction::ask);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->panel() != nullptr; }, 15'000));
    // Measured from the change of the setting. Had the scans counted while it was off, the meeting
    // would be due at once.
    EXPECT_GE(since.elapsed(), 3000) << "at the third scan that sees it";
    click("meetingCard.decline");
    EXPECT_FALSE(card->panel());
    ASSERT_EQ(controller->phase(), Recorder::Phase::idle);
    // Two more scans see it going on; it stays handled and is not offered again.
    const double declinedAt = center->detector().lastSeen().value(key);
    // With scans 2 s apart, the next one brings lastSeen to about 2 s after the refusal and the
    // second to about 4 s, so 3.5 s asks for both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center->detector().lastSeen().value(key) >= declinedAt + 3.5; }, 30'000));
    EXPECT_FALSE(card->panel());
    EXPECT_TRUE(center->detector().handled().contains(key));
    AppLog::flush();
    EXPECT_TRUE(readFile(AppPaths::defaultRoot() + u"/Logs/orlatch.log"_s).contains("meeting not recorded: Zoom"));
}

TEST_F(MeetingFlowTest, TheDemonstrationSwitchShowsItsCardASecondAfterTheStart)
{
    // Any value other than the two named ones gives the ask form, as "anything" shows.
    struct Case {
        QString which;
        MeetingCardContent::Kind kind;
        QString subtitle;
    };
    const Case cases[] = {
        {u"ending"_s, MeetingCardContent::Kind::ending, u"12 秒后停止录制。"_s},
        {u"recording"_s, MeetingCardContent::Kind::recording, u"自动开始的录制只录声音，不录屏幕。"_s},
        {u"anything"_s, MeetingCardContent::Kind::ask, u"录下这个会议的声音和你的麦克风。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which.toStdString());
        // Written before start(), which is where the center takes up the demonstration.
        Settings::standard().set(u"KestMeetingDemo"_s, c.which);
        // A card and center of their own leave the fixture's pair alone. The card is declared
        // first, so the center that refers to it is destroyed before it.
        MeetingCard demoCard;
        MeetingCenter demo(controller, demoCard);
        QElapsedTimer since;
        since.start();
        demo.start(*model);
        EXPECT_TRUE(demoCard.capturable);
        ASSERT_TRUE(QTest::qWaitFor([&] { return demoCard.panel() != nullptr; }, 30'000));
        EXPECT_GE(since.elapsed(), 1000);
        EXPECT_EQ(demoCard.model().content().kind, c.kind);
        EXPECT_EQ(demoCard.model().subtitle(), c.subtitle);
        EXPECT_FALSE(demoCard.isClosePending()) << "a demonstration card stays";
    }
    // Taken out again so that a center started later behaves as usual.
    Settings::standard().remove(u"KestMeetingDemo"_s);
}

TEST_F(MeetingFlowTest, ARecordingOfTheWholeComputerWatchesTheFirstMeetingAppItFinds)
{
    // Nothing is offered or recorded by itself, so the recording below is the one the test starts.
    RecordingPrefs::setMeetingAction(MeetingAction::off);
    ASSERT_TRUE(startMeeting());
    // The app is given as nullopt, so the recorder has to find the meeting app by itself.
    QCoro::waitFor(controller->start(RecordingKind::online, true, std::nullopt, ScreenMode::off, u"en-US"_s, std::nullopt));
    ASSERT_EQ(controller->phase(), Recorder::Phase::recording);
    // Flushes first, so that lines still held by the log are in the file when it is read.
    const auto logged = [](const QByteArray& line) {
        AppLog::flush();
        return readFile(AppPaths::defaultRoot() + u"/Logs/orlatch.log"_s).contains(line);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged("watching us.zoom.Zoom.desktop for the meeting's end"); }, 30'000));
    // The end can be noticed only after the app was seen taking input; quitting before that would
    // start no countdown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->watchesMeetingEnd(); }, 30'000)) << "the meeting was not seen";

    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->meetingEndsIn() == 15; }, 30'000));
    EXPECT_TRUE(logged("meeting in us.zoom.Zoom seems over, counting down"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.empty(); }, 30'000)) << "did not stop by itself";
    EXPECT_EQ(controller->meetingEndsIn(), std::nullopt);
}

TEST_F(MeetingFlowTest, KeepRecordingOrTheSettingOffLeavesNoCountdown)
{
    RecordingPrefs::setMeetingAction(MeetingAction::off);
    // The loop value is the setting itself: in the first round the countdown comes and is refused
    // with a press, in the second it must never start.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep recording" : "setting off");
        RecordingPrefs::setStopWhenMeetingEnds(keep);
        ASSERT_TRUE(startMeeting());
        // Here the app is named by its entry, so there is no search for one.
        QCoro::waitFor(controller->start(RecordingKind::online, true, entry, ScreenMode::off, u"en-US"_s, std::nullopt));
        ASSERT_EQ(controller->phase(), Recorder::Phase::recording);
        // With the setting off nothing watches: the meeting ends two seconds into the recording.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keep ? controller->watchesMeetingEnd() : controller->elapsed() >= 2; },
                                    30'000))
            << "the meeting was not seen";
        helper.terminate();
        ASSERT_TRUE(helper.waitForFinished(10'000));
        if (keep) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return card->isShowingEnding(); }, 30'000)) << "no countdown";
            click("meetingCard.keep");
            EXPECT_FALSE(card->panel());
        }
        // Past the time the countdown would have stopped it.
        EXPECT_FALSE(QTest::qWaitFor([&] { return !finished.empty() || controller->meetingEndsIn(); }, 17'000));
        EXPECT_EQ(controller->phase(), Recorder::Phase::recording);
        QCoro::waitFor(controller->stop());
        // The next round's wait would otherwise end at once on this round's recording.
        finished.clear();
    }
}

TEST_F(MeetingFlowTest, ARefusalPressedAfterTheRecordingWasSavedStillSendsItToTheTrash)
{
    RecordingPrefs::setMeetingAction(MeetingAction::record);
    // The usual 12 s would run out before the 10.5 s of recording, the stop and the saving are
    // over.
    card->recordingCloseMs = 120'000;  // the card is still up when the press comes
    // Turns null if the card drops its panel, so the check before the press shows that the form is
    // still alive.
    QPointer<MeetingCardForm> form;
    QObject::connect(card.get(), &MeetingCard::shown, card.get(), [&] {
        if (card->model().content().kind == MeetingCardContent::Kind::recording)
            form = card->panel()->findChild<MeetingCardForm*>();
    });
    ASSERT_TRUE(startMeeting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->phase() == Recorder::Phase::recording; }, 30'000));
    // Read while recording, since the id is needed after the stop.
    const QString id = controller->current()->id;
    // Long enough not to be taken for a mistaken click, which the chain throws away itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->elapsed() >= 10.5; }, 60'000));
    // The user stops it; the after-recording chain keeps it for the keep question.
    QCoro::waitFor(controller->stop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->meta(id) && store->meta(id)->awaitingKeep == true; }, 30'000));
    ASSERT_TRUE(form) << "the recording card is still up";

    // The recording is over, so there is nothing to stop: the press has to act on the saved
    // recording itself.
    form->secondary();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->meta(id); }, 30'000)) << "not moved to the Trash";
    // An id left behind would stay waiting although its recording is already gone.
    EXPECT_EQ(center->discardID(), std::nullopt) << "nothing left waiting for a later recording";
}
