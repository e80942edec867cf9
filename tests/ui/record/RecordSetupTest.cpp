/*
 * Checks the page where a recording is set up, together with the small panels around it: import
 * cards, link sheet, permission line and sound check. The fixture swaps the system's answers
 * (microphones, running and playing apps, the recorder itself) for lists the test owns, then
 * presses the page's buttons through its methods and reads back menu rows, card texts and stored
 * settings. Most choices are written to the settings at once, so a test often compares the page
 * with RecordingPrefs. App listings and speech model checks run on background threads; tests wait
 * for their results, and whatever those threads read must outlive them.
 */
#include "app/ModelFixture.h"

#include "base/BackgroundPool.h"
#include "base/DiskSpace.h"
#include "base/Settings.h"
#include "exchange/ImportQueue.h"
#include "recording/InputDevices.h"
#include "recording/SoundChecker.h"
#include "services/RecordingPrefs.h"
#include "ui/record/LinkSheet.h"
#include "ui/record/OutlineSheet.h"
#include "ui/record/PermissionLine.h"
#include "ui/record/ProcessingCards.h"
#include "ui/record/RecordSetup.h"
#include "ui/record/SoundCheckPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QVariantMap>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A recorder that remembers what it was asked to start.
class StartingRecorder : public FakeRecorder {
public:
    // The field order matters: start() fills this by position, and two neighbouring fields of
    // convertible types could be swapped unnoticed.
    struct Start {
        RecordingKind kind;
        bool includesMic;
        std::optional<QString> app;
        ScreenMode screen;
        QString locale;
    };
    std::vector<Start> starts;
    // Only notes the request and finishes at once; no phase changes and nothing is captured. The
    // last argument is left out of the record.
    QCoro::Task<> start(RecordingKind kind, bool includesMic, std::optional<QString> app, ScreenMode screen,
                        QString locale, std::optional<QString>) override
    {
        starts.push_back({kind, includesMic, app, screen, locale});
        co_return;
    }
};

class RecordSetupTest : public ModelFixture {
protected:
    // The base fixture comes first, since the settings and the recorder changed below belong to
    // the state it prepares.
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Two microphones stand in for the sound server's.
        Settings::standard().set(InputDeviceList::demoKey, u"内置麦克风|USB 麦克风"_s);
        // Replaced before setup() calls make(), so that the model's start request ends up in
        // starting, where the tests look for it.
        recorder = starting;
        // Built after the setting above is in place. The bar separates the two names, and the
        // second microphone gets the uid demo-1, which the microphone menu test relies on.
        mics = std::make_unique<InputDeviceList>();
    }
    void TearDown() override
    {
        // A listing still running reads this fixture's lists: it ends first.
        backgroundPool()->waitForDone();
        // The setup holds on to the model and to mics, so it is released before the base fixture
        // tears down.
        setup_.reset();
        ModelFixture::TearDown();
    }
    // Builds the model and the setup on first use and returns the same setup afterwards. The
    // helpers below go through it, so calling one of them is enough to create both. Tests that
    // only need the model call make() themselves and leave this alone.
    RecordSetup& setup()
    {
        if (!setup_) {
            make();
            setup_ = std::make_unique<RecordSetup>(*model, nullptr, *mics, nullptr);
            // The stubs read the fixture's lists when they are called, not now, so a test may fill
            // the lists after setup() as well. It has to do so before refreshAppChoices(), because
            // a listing reads them from a worker thread.
            setup_->runningApps = [this] { return running; };
            // Gives the known apps, followed by those installed apps whose path is in extra. A
            // path that matches no installed app adds nothing, which is how an app that is gone
            // looks to the page.
            setup_->knownApps = [this](const QStringList& extra) {
                std::vector<AppAudio::App> out = known;
                for (const QString& path : extra)
                    for (const AppAudio::App& app : installed)
                        if (app.path == path)
                            out.push_back(app);
                return out;
            };
            // Answers inside the call itself. The threading test replaces this with answers that
            // it holds back.
            setup_->playingApps = [this](std::function<void(QSet<QString>)> done) { done(playing); };
        }
        return *setup_;
    }
    // Finds a card by its source name. Without a match the map is empty, and its values then read
    // as false or as an empty string.
    QVariantMap card(const QString& source)
    {
        for (const QVariant& c : setup().cards())
            if (c.toMap()[u"source"_s] == source)
                return c.toMap();
        return {};
    }
    // Keeps the order of the page, so comparing the list checks which options show and also how
    // they are arranged.
    QStringList optionIds()
    {
        QStringList ids;
        for (const QVariant& o : setup().options())
            ids.append(o.toMap()[u"id"_s].toString());
        return ids;
    }
    // An option the page does not show gives an empty map, so its value reads as an empty string.
    // The card table uses this for the microphone source, which has no screen option.
    QVariantMap option(const QString& id)
    {
        for (const QVariant& o : setup().options())
            if (o.toMap()[u"id"_s] == id)
                return o.toMap();
        return {};
    }
    // Turns a divider into a dash, so that one list comparison covers labels, order and dividers
    // together.
    QStringList rowLabels(const QVariantList& rows)
    {
        QStringList out;
        for (const QVariant& r : rows)
            out.append(r.toMap()[u"divider"_s].toBool() ? u"—"_s : r.toMap()[u"label"_s].toString());
        return out;
    }

    // Kept under its own type as well, because the fixture's recorder pointer does not show the
    // starts list.
    std::shared_ptr<StartingRecorder> starting = std::make_shared<StartingRecorder>();
    std::unique_ptr<InputDeviceList> mics;
    std::unique_ptr<RecordSetup> setup_;
    std::vector<AppAudio::App> running, known, installed;
    QSet<QString> playing;
};

}  // namespace

TEST_F(RecordSetupTest, AFreshInstallRecordsAMeetingWithTheComputersSoundAndTheMicrophone)
{
    RecordSetup& s = setup();
    EXPECT_EQ(s.sourceName(), u"meeting"_s);
    EXPECT_TRUE(card(u"meeting"_s)[u"isOn"_s].toBool());
    EXPECT_EQ(card(u"meeting"_s)[u"captures"_s].toString(), u"电脑声音 · 我的麦克风"_s);
    EXPECT_EQ(card(u"mic"_s)[u"captures"_s].toString(), u"麦克风"_s);
    EXPECT_EQ(optionIds(), (QStringList{u"language"_s, u"sound"_s, u"mic"_s, u"screen"_s, u"outline"_s}));
    s.start();
    settle();
    ASSERT_EQ(starting->starts.size(), 1u);
    EXPECT_EQ(starting->starts[0].kind, RecordingKind::online);
    EXPECT_TRUE(starting->starts[0].includesMic);
    // No app means the sound of the whole computer.
    EXPECT_EQ(starting->starts[0].app, std::nullopt);
    EXPECT_EQ(starting->starts[0].locale, RecordingPrefs::locale());
}

// Each card writes the source to the settings; the screen menu then shows that card's own mode.
TEST_F(RecordSetupTest, TheCardsWriteTheSourceAndKeepTheirOwnScreenModes)
{
    RecordSetup& s = setup();
    // Set before the loop so that the last row can prove the meeting's choice survived the visits
    // to the web and microphone cards.
    s.chooseScreen(true);  // meeting records the screen
    EXPECT_EQ(card(u"meeting"_s)[u"captures"_s].toString(), u"电脑声音 · 我的麦克风 · 画面"_s);
    EXPECT_TRUE(optionIds().contains(u"slides"_s)) << "the slides toggle shows with the screen";
    // The rows run in order and build on each other: web turns the microphone flag off, mic leaves
    // it at false, and meeting turns it on again. Reordering them changes the expected flag of the
    // mic row.
    const struct {
        QString card;
        QString kind;
        bool includesMic;
        QString screen;
        QStringList options;
    } cases[] = {
        // The web card records the screen unless told otherwise.
        {u"web"_s, u"online"_s, false, u"录"_s,
         {u"language"_s, u"sound"_s, u"mic"_s, u"screen"_s, u"slides"_s, u"outline"_s}},
        {u"mic"_s, u"inPerson"_s, false, QString(), {u"language"_s, u"mic"_s, u"outline"_s}},  // keeps the microphone flag
        {u"meeting"_s, u"online"_s, true, u"录"_s,
         {u"language"_s, u"sound"_s, u"mic"_s, u"screen"_s, u"slides"_s, u"outline"_s}},
    };
    for (const auto& c : cases) {
        s.chooseSource(c.card);
        EXPECT_EQ(s.sourceName(), c.card);
        EXPECT_EQ(Settings::standard().string(u"kind"_s), c.kind);
        EXPECT_EQ(RecordingPrefs::onlineIncludesMic(), c.includesMic) << c.card.toStdString();
        EXPECT_EQ(option(u"screen"_s)[u"value"_s].toString(), c.screen) << c.card.toStdString();
        EXPECT_EQ(optionIds(), c.options) << c.card.toStdString();
    }
    // A change made elsewhere (the tray's source buttons) reaches the open setup.
    RecordingPrefs::setSource(RecordingSource::web);
    EXPECT_EQ(s.sourceName(), u"web"_s);
}

TEST_F(RecordSetupTest, TheMicrophoneMenuTurnsTheMeetingIntoATalkAndBack)
{
    RecordSetup& s = setup();
    const QString firstUID = mics->devices().at(0).uid;
    EXPECT_EQ(rowLabels(s.micRows()),
              (QStringList{u"跟随系统"_s, u"—"_s, u"内置麦克风"_s, u"USB 麦克风"_s, u"—"_s, u"关（只听不说）"_s}));
    // One argument carries three kinds of choice: "off", an empty string for the system default,
    // or a device uid. A meeting without the microphone is the same as the web source, so "off"
    // moves the selection to that card.
    s.chooseMic(u"off"_s);
    EXPECT_EQ(s.sourceName(), u"web"_s);
    EXPECT_EQ(option(u"mic"_s)[u"value"_s].toString(), u"关"_s);
    // Picking a device switches the microphone on again, which turns web back into meeting.
    s.chooseMic(u"demo-1"_s);
    EXPECT_EQ(s.sourceName(), u"meeting"_s);
    EXPECT_EQ(RecordingPrefs::micDevice(), u"demo-1"_s);
    EXPECT_EQ(RecordingPrefs::micDeviceName(), u"USB 麦克风"_s);
    EXPECT_EQ(option(u"mic"_s)[u"value"_s].toString(), u"USB 麦克风"_s);
    s.chooseMic(u"off"_s);
    EXPECT_EQ(RecordingPrefs::micDevice(), u"demo-1"_s) << "turning the microphone off keeps the device";
    // The system default removes the device and keeps its name.
    s.chooseMic(QString());
    EXPECT_EQ(RecordingPrefs::micDevice(), std::nullopt);
    EXPECT_EQ(RecordingPrefs::micDeviceName(), u"USB 麦克风"_s);
    EXPECT_EQ(option(u"mic"_s)[u"value"_s].toString(), u"跟随系统"_s);
    // A device that vanished: stored by uid, its name removed; shown as not connected.
    s.chooseMic(u"gone-uid"_s);
    EXPECT_EQ(RecordingPrefs::micDeviceName(), std::nullopt);
    // Row 4 follows the system default, a divider and the two connected microphones (rows 0 to 3).
    // The missing device is listed there by its uid, as no name is stored for it.
    EXPECT_EQ(rowLabels(s.micRows()).at(4), u"gone-uid（没连上）"_s);
    EXPECT_EQ(option(u"mic"_s)[u"value"_s].toString(), u"gone-uid"_s);
    s.chooseSource(u"mic"_s);
    EXPECT_FALSE(rowLabels(s.micRows()).contains(u"关（只听不说）"_s)) << "the microphone alone cannot be off";
    EXPECT_NE(firstUID, QString());
}

TEST_F(RecordSetupTest, TheSoundMenuRecordsOneAppAndRemembersRecentOnes)
{
    // Writes a minimal desktop entry under the test's home and returns its full path, which serves
    // as the app's path. The file is closed when out goes out of scope.
    auto entry = [&](const QString& file, const QString& name) {
        QDir().mkpath(home.path(u"apps"_s));
        QFile out(home.path(u"apps/"_s + file));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=/bin/true\n");
        return out.fileName();
    };
    const AppAudio::App player{u"影音"_s, u"org.example.Player"_s, entry(u"org.example.Player.desktop"_s, u"影音"_s)};
    const AppAudio::App browser{u"Firefox"_s, u"firefox"_s, entry(u"firefox.desktop"_s, u"Firefox"_s)};
    const AppAudio::App editor{u"剪辑"_s, u"org.example.Editor"_s, entry(u"org.example.Editor.desktop"_s, u"剪辑"_s)};
    // The three apps differ in state: the player runs and plays, the browser only runs, and the
    // editor is installed without running, so it can come in only by way of an extra path or the
    // chooser.
    running = {player, browser};
    playing = {player.path};
    installed = {editor};
    RecordSetup& s = setup();
    s.refreshAppChoices();
    // The listing is made on a worker and arrives later, so the rows are waited for rather than
    // read straight after the refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(s.soundRows()).size() >= 4; }, 30'000));
    const QStringList labels = rowLabels(s.soundRows());
    EXPECT_EQ(labels[0], u"整台电脑播放的声音"_s);
    EXPECT_TRUE(labels.contains(u"只录 影音 · 正在播放"_s)) << labels.join(u", "_s).toStdString();
    s.chooseApp(player.path);
    EXPECT_EQ(RecordingPrefs::audioApp(), player.path);
    EXPECT_EQ(RecordingPrefs::recentAudioApps(), QStringList{player.path});
    EXPECT_TRUE(card(u"meeting"_s)[u"captures"_s].toString().startsWith(u"影音 的声音"_s));
    // A known browser is chosen but not remembered among the recent apps.
    s.chooseApp(browser.path);
    EXPECT_EQ(RecordingPrefs::audioApp(), browser.path);
    EXPECT_EQ(RecordingPrefs::recentAudioApps(), QStringList{player.path});
    // An app no longer offered records the whole computer.
    s.chooseApp(u"/nowhere.desktop"_s);
    EXPECT_EQ(RecordingPrefs::audioApp(), std::nullopt);
    EXPECT_EQ(option(u"sound"_s)[u"value"_s].toString(), u"整台电脑"_s);
    // "添加其他 App…" over the desktop's entries.
    s.chooseOtherApp();
    EXPECT_TRUE(s.choosingApp());
    // Adding an app closes the chooser, selects the app and puts it at the head of the recent
    // ones, before the player chosen earlier.
    s.addOtherApp(editor.path);
    EXPECT_FALSE(s.choosingApp());
    EXPECT_EQ(RecordingPrefs::audioApp(), editor.path);
    EXPECT_EQ(RecordingPrefs::recentAudioApps(), (QStringList{editor.path, player.path}));
}

// Hovering the sound pill lists the apps without the window waiting: the sound
// server answers when it does, the processes are walked on a worker, and a
// hover while a listing runs asks once more, not once per hover.
TEST_F(RecordSetupTest, TheAppListIsReadOffTheWindowsThreadAndNothingWaitsForIt)
{
    const AppAudio::App player{u"影音"_s, u"org.example.Player"_s, home.path(u"org.example.Player.desktop"_s)};
    running = {player};
    RecordSetup& s = setup();
    // Atomic because note() runs on worker threads while the test's thread reads the totals at the
    // end.
    std::atomic<int> onWindowThread = 0, elsewhere = 0;
    const auto note = [&] { ++(QThread::currentThread() == QCoreApplication::instance()->thread() ? onWindowThread : elsewhere); };
    // Each listing takes one permit in runningApps. A release that comes before the walk has
    // started is not lost, since the semaphore keeps the permit. The timeout of 5 seconds lets a
    // worker finish even when the test fails before releasing.
    QSemaphore slowWalk;
    s.runningApps = [&] {
        note();
        slowWalk.tryAcquire(1, 5'000);  // a slow walk of /proc
        return running;
    };
    s.knownApps = [&](const QStringList&) {
        note();
        return known;
    };
    // Holding the answers back lets the test decide when the sound server replies and count how
    // often it was asked.
    std::vector<std::function<void(QSet<QString>)>> asked;  // the sound server's answers still to give
    s.playingApps = [&](std::function<void(QSet<QString>)> done) { asked.push_back(std::move(done)); };

    QElapsedTimer waited;
    waited.start();
    s.refreshAppChoices();
    s.refreshAppChoices();  // hovered again while the first listing runs
    s.refreshAppChoices();
    EXPECT_LT(waited.elapsed(), 1'000) << "the window waited for the list";
    // Three refreshes, one question so far: the second and third only mark that another listing is
    // wanted.
    ASSERT_EQ(asked.size(), 1u);
    // The callback and the set are copied into the thread, so nothing there refers to asked, which
    // grows when the next listing starts. Joining at once means the answer has been handed over
    // before the walk is let go.
    std::thread([answer = asked[0], playing = QSet<QString>{player.path}] { answer(playing); }).join();  // from the server's own thread
    slowWalk.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(s.soundRows()).contains(u"只录 影音 · 正在播放"_s); }, 30'000))
        << rowLabels(s.soundRows()).join(u", "_s).toStdString();
    // The hovers meanwhile ask once more; its answer (the player went quiet) replaces the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }, 30'000));
    std::thread([answer = asked[1]] { answer(QSet<QString>{}); }).join();
    slowWalk.release();
    // The player still runs, but neither plays nor was chosen before, so it leaves the menu and
    // only the whole computer remains.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowLabels(s.soundRows()) == QStringList{u"整台电脑播放的声音"_s}; }, 30'000))
        << rowLabels(s.soundRows()).join(u", "_s).toStdString();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(onWindowThread, 0);
    // Two listings, each calling runningApps and knownApps once, make 4 notes, none of them on the
    // window's thread.
    EXPECT_EQ(elsewhere, 4);
}

TEST_F(RecordSetupTest, TheTipsFollowTheSourceAndTheScreen)
{
    RecordSetup& s = setup();
    auto symbols = [&] {
        QStringList out;
        for (const auto& tip : s.tips())
            out.append(tip.symbol);
        return out;
    };
    EXPECT_EQ(symbols(), (QStringList{u"lock"_s, u"moon.zzz"_s, u"headphones"_s, u"person.2.wave.2"_s, u"keyboard"_s}));
    s.chooseSource(u"web"_s);
    // The web card records the screen by default, so it is turned off first to see the short list
    // of tips.
    s.chooseScreen(false);
    EXPECT_EQ(symbols(), (QStringList{u"lock"_s, u"moon.zzz"_s, u"headphones"_s, u"keyboard"_s}));
    // Turned on for the web card, then the source changes to the microphone, which has no screen:
    // the tips about the screen must not come along.
    s.chooseScreen(true);
    s.chooseSource(u"mic"_s);
    EXPECT_EQ(symbols(), (QStringList{u"lock"_s, u"moon.zzz"_s, u"mic"_s, u"person.2.wave.2"_s, u"keyboard"_s}));
    s.chooseSource(u"meeting"_s);
    s.chooseScreen(true);
    s.toggleSlides();  // slides off
    EXPECT_EQ(symbols().size(), 10);
    EXPECT_FALSE(symbols().contains(u"rectangle.on.rectangle"_s));
    EXPECT_TRUE(s.tips().back().text.contains(s.hotKeyText()));
    // The tips count as seen only once they are opened; reading them through tips() does not set
    // the flag.
    EXPECT_FALSE(Settings::standard().boolValue(u"recordTipsSeen"_s, false));
    s.toggleTips();
    EXPECT_TRUE(s.showTips());
    EXPECT_TRUE(Settings::standard().boolValue(u"recordTipsSeen"_s, false));
}

TEST_F(RecordSetupTest, TheOutlineIsKeptInTheSettingsUntilARecordingStarts)
{
    RecordSetup& s = setup();
    // With no outline the option still shows, dimmed and with a text saying there is none.
    EXPECT_EQ(option(u"outline"_s)[u"value"_s].toString(), u"没有"_s);
    EXPECT_TRUE(option(u"outline"_s)[u"dim"_s].toBool());
    s.editOutline();
    ASSERT_TRUE(s.outlineSheet().isOpen());
    s.outlineSheet().setText(QString(120, u'讲'));
    // Saving the sheet passes the text on to the settings, and the option then shows its length,
    // here 120 characters.
    s.outlineSheet().save();
    EXPECT_EQ(option(u"outline"_s)[u"value"_s].toString(), u"120 字"_s);
    EXPECT_EQ(RecordingPrefs::pendingOutline(), QString(120, u'讲'));
    s.editOutline();
    s.outlineSheet().setText(QString());
    s.outlineSheet().save();
    EXPECT_EQ(RecordingPrefs::pendingOutline(), QString()) << "an empty outline is stored too";
    EXPECT_TRUE(option(u"outline"_s)[u"dim"_s].toBool());
}

TEST(RecordSetupInset, NoneBelow640ThenRisingTo260)
{
    // The points fit a rise of 0.35 for each unit above 640: at 1000 that is 360 × 0.35 = 126. At
    // 1383 it gives 743 × 0.35 = 260.05, where the cap of 260 is reached, and 2000 stays there.
    const struct { double height, inset; } cases[] = {{500, 0}, {639, 0}, {640, 0}, {1000, 126}, {1383, 260}, {2000, 260}};
    for (const auto& c : cases)
        EXPECT_NEAR(RecordSetup::topInset(c.height), c.inset, 0.06) << c.height;
}

TEST_F(RecordSetupTest, TheProcessingCardsSayEachStageAndCancelOrDismiss)
{
    make();
    ProcessingCards cards(*model);
    EXPECT_FALSE(cards.shown());
    // Makes an import item from an address under a fresh id; its stage stays at the default, which
    // is waiting.
    auto link = [](const QString& url) {
        return ImportItem(QUuid::createUuid(), {ImportItem::Origin::Kind::link, QUrl(url)});
    };
    ImportQueue queue;
    ImportItem downloading = link(u"https://www.example.com/watch?v=1"_s);
    // Expected below as 99%: the share is rounded down, so the card does not read 100% before the
    // download is done.
    downloading.stage = ImportItem::Stage::downloading(0.999);
    ImportItem failed = link(u"https://example.org/v"_s);
    failed.stage = ImportItem::Stage::failed(u"下载失败：页面不存在"_s);
    ImportItem waiting = link(u"https://example.net/v"_s);
    ImportItem file(QUuid::createUuid(), {ImportItem::Origin::Kind::file, QUrl::fromLocalFile(u"/tmp/talk.m4a"_s)});
    // 125 of 600 seconds read as 2 / 10 minutes, again rounded down.
    file.stage = ImportItem::Stage::transcribing(125, 600);
    for (const auto& item : {downloading, failed, waiting, file})
        queue.append(item);
    model->setImports(queue);
    EXPECT_TRUE(cards.shown());
    EXPECT_EQ(cards.countText(), u"3 项"_s) << "the failed one is not counted";
    const struct {
        ImportItem item;
        QString source, status, bar, footer, button;
    } cases[] = {
        {downloading, u"example.com"_s, u"下载 99%"_s, u"fill"_s, u"然后转写"_s, u"取消"_s},
        {failed, u"example.org"_s, u"没导入成功"_s, u"none"_s, QString(), u"关掉"_s},
        {waiting, u"example.net"_s, u"排队中"_s, u"track"_s, u"前面还有 1 项"_s, u"取消"_s},
        {file, u"文件"_s, u"转写 2 / 10 分钟"_s, u"fill"_s, u"转写完就好"_s, u"取消"_s},
    };
    for (const auto& c : cases) {
        const auto shown = cards.card(c.item);
        EXPECT_EQ(shown.sourceLabel, c.source);
        EXPECT_EQ(shown.status, c.status);
        EXPECT_EQ(shown.bar, c.bar);
        EXPECT_EQ(shown.footer, c.footer) << c.status.toStdString();
        EXPECT_EQ(shown.button, c.button);
    }
    EXPECT_EQ(cards.card(failed).message, u"下载失败：页面不存在"_s);
    // "关掉" removes only the failed card; "取消" on a waiting one leaves the running one.
    cards.press(failed.id.toString(QUuid::WithoutBraces));
    cards.press(waiting.id.toString(QUuid::WithoutBraces));
    settle();
    ASSERT_EQ(model->imports().items.size(), 2u);
    EXPECT_EQ(model->imports().items[0].id, downloading.id);
    EXPECT_EQ(model->imports().items[1].id, file.id);
}

TEST_F(RecordSetupTest, TheLinkSheetStartsEmptyFillsFromTheClipboardAndKeepsARefusedText)
{
    make();
    LinkSheet sheet(*model);
    QString clipboard = u"看看这个 https://www.youtube.com/watch?v=abc 很好"_s;
    sheet.clipboard = [&] { return clipboard; };
    // Text left over from earlier, which present() has to replace.
    sheet.setText(u"上次的字"_s);
    sheet.present();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(sheet.text(), clipboard) << "the whole clipboard text";
    EXPECT_EQ(sheet.countText(), u"1 个链接"_s);
    sheet.cancel();
    clipboard = u"没有链接的一句话"_s;
    sheet.present();
    // A clipboard without a link is not taken over, and the earlier text is gone too, so the sheet
    // opens empty.
    EXPECT_EQ(sheet.text(), QString());
    EXPECT_FALSE(sheet.canImport());
    // A text without any link is refused and stays as typed, the sheet open.
    sheet.setText(u"not a link at all"_s);
    sheet.importLinks();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(sheet.text(), u"not a link at all"_s);
    EXPECT_TRUE(model->imports().items.empty());
    // Three addresses, parted by a newline and by a Chinese comma, but the first two are equal: 2
    // links are counted and 2 items imported.
    sheet.setText(u"https://a.example/1\nhttps://a.example/1、https://b.example/2"_s);
    EXPECT_EQ(sheet.countText(), u"2 个链接"_s);
    sheet.importLinks();
    EXPECT_FALSE(sheet.isOpen());
    ASSERT_EQ(model->imports().items.size(), 2u);
    EXPECT_EQ(model->imports().items[0].origin.url, QUrl(u"https://a.example/1"_s));
    EXPECT_EQ(sheet.text(), u"https://a.example/1\nhttps://a.example/1、https://b.example/2"_s) << "never cleared by importing";
}

TEST_F(RecordSetupTest, ThePermissionLineNamesWhatThisComputerLacks)
{
    PermissionLine line(*mics);
    const struct {
        bool mic, screen, needsScreen;
        bool good;
        QString text;
    } cases[] = {
        {true, true, false, true, u"麦克风能用"_s},
        {true, true, true, true, u"麦克风和屏幕录制都能用"_s},
        {true, false, false, true, u"麦克风能用"_s},  // the screen is not needed
        {false, true, false, false, u"这台电脑上用不了麦克风：没找到麦克风"_s},
        {true, false, true, false, u"这台电脑上用不了屏幕录制：录屏要在 X11 桌面里运行"_s},
        {false, false, true, false, u"这台电脑上用不了麦克风和屏幕录制：没找到麦克风；录屏要在 X11 桌面里运行"_s},
    };
    for (const auto& c : cases) {
        // The same line object serves each row, so both setters are called every time to leave
        // nothing over from the row before.
        line.setChecks(c.mic, c.screen);
        line.setNeedsScreen(c.needsScreen);
        EXPECT_EQ(line.allGood(), c.good);
        EXPECT_EQ(line.text(), c.text);
    }
}

// A language without a speech model here (a Chinese desktop on Debian, which ships only US
// English) is said before the start: the recording keeps its sound without text. The model
// files are read off this thread; another language, or the model installed, and it goes.
TEST_F(RecordSetupTest, ALanguageWithoutASpeechModelIsSaidBeforeTheStart)
{
    QSet<QString> models{u"en-US"_s};
    // Guards models, which the check reads on a worker while the test adds to it below.
    std::mutex lock;
    // Turns false as soon as a check runs on the test's own thread and stays false, so one look at
    // the end covers the checks made before it.
    std::atomic<bool> offThread{true};
    const QThread* gui = QThread::currentThread();
    RecordSetup& page = setup();
    page.hasSpeechModel = [&](const QString& locale) {
        offThread = offThread && QThread::currentThread() != gui;
        const std::lock_guard held(lock);
        return models.contains(locale);
    };
    page.chooseLocale(u"zh-CN"_s);
    ASSERT_TRUE(waitFor([&] { return !page.speechNote().isEmpty(); }));
    EXPECT_EQ(page.speechNote(), u"这台电脑上没有「普通话（简体）」的语音模型：这次录音只保存声音，不会转成文字。"
                                 u"换一种有模型的语言，或者在设置 › 录制里装上模型。"_s);
    page.chooseLocale(u"en-US"_s);
    EXPECT_TRUE(waitFor([&] { return page.speechNote().isEmpty(); }));
    page.chooseLocale(u"zh-CN"_s);
    ASSERT_TRUE(waitFor([&] { return !page.speechNote().isEmpty(); }));
    {
        const std::lock_guard held(lock);
        models.insert(u"zh-CN"_s);
    }
    // Adding the model alone changes nothing on the page; the note goes only after a new check.
    page.checkSpeechModel();  // as when the app comes back to the front
    EXPECT_TRUE(waitFor([&] { return page.speechNote().isEmpty(); }));
    backgroundPool()->waitForDone();  // a check still running reads this test's set
    EXPECT_TRUE(offThread);
}

// The free room as the sound check tells it; a volume that does not tell shows nothing.
TEST_F(RecordSetupTest, TheSoundCheckTellsTheDiskRoomAndNeverGuessesAnUnreadOne)
{
    make();
    SoundChecker checker(*recorder);
    SoundCheckPanel panel(checker, home.path());
    qint64 free = 0;
    // Ignores the path and returns whatever free holds at the time of the call, so each row can
    // set its own figure.
    panel.freeBytes = [&](const QString&) { return free; };
    // Sizes are decimal: 1'500'000'000 bytes read as 1.5 GB. That amount rules out the picture
    // when the screen is wanted, but without the screen it only warns that the recording may not
    // fit. No row shows an estimate and a warning together.
    const struct {
        qint64 free;
        bool screen;
        QString estimate, warning;
    } cases[] = {
        {1'500'000'000, true, QString(), u"空间不到 3 GB，这次只能录声音，录不了画面"_s},
        {1'500'000'000, false, QString(), u"空间只剩 1.5 GB，可能录不完"_s},
        {5'000'000'000, true, QString(), u"空间只够录约 2 小时，长讲座建议先清理"_s},
        {10'000'000'000, true, u"剩 10 GB，约可录 5 小时"_s, QString()},
        {17'000'000'000, true, u"剩 17 GB，够录 10 小时以上"_s, QString()},
        {17'000'000'000, false, QString(), QString()},
        {DiskSpace::unknown, true, QString(), QString()},
    };
    for (const auto& c : cases) {
        AudioCapture::Sources sources;
        sources.systemAudio = true;
        // The texts depend on whether the screen is recorded, so the setup is given before the
        // disk is read.
        panel.setSetup(sources, c.screen);
        free = c.free;
        panel.readDisk();
        EXPECT_EQ(panel.estimateText(), c.estimate) << c.free;
        EXPECT_EQ(panel.diskWarning(), c.warning) << c.free;
    }
    // A demonstration figure stands in for the reading.
    Settings::standard().set(u"KestFreeBytes"_s, 1'500'000'000.0);
    // With the reading unknown, the warning below can come only from the setting. The panel still
    // has the last row's setup, which includes the screen, hence the text about the picture.
    free = DiskSpace::unknown;
    panel.readDisk();
    EXPECT_EQ(panel.diskWarning(), u"空间不到 3 GB，这次只能录声音，录不了画面"_s);
}
