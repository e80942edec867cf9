/*
 * Drives the record page in a live window with simulated clicks and checks what reaches the
 * settings, the recorder, the import queue and the screen. SetUp builds the services first, then
 * the models over them, then a QML window bound to the pane; TearDown takes the window down before
 * the models it reads. Tests find items by object name and poll with qWaitFor, because layout,
 * audio and the import worker move on while the event loop runs. Stored preferences, the sound
 * daemon's devices and the interface language are shared state, so the order of steps inside a
 * test matters.
 */
#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "core/L10n.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ImportQueue.h"
#include "exchange/LinkImport.h"
#include "library/SessionStore.h"
#include "NotificationServer.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/desktop/DesktopNotifications.h"
#include "recording/InputDevices.h"
#include "recording/RecordingController.h"
#include "recording/SoundChecker.h"
#include "services/Notifier.h"
#include "services/RecordingPrefs.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "support/Need.h"
#include "support/TempHome.h"
#include "ui/kit/KitQml.h"
#include "ui/record/LinkSheet.h"
#include "ui/record/RecordPaneModel.h"
#include "ui/record/RecordSetup.h"
#include "ui/record/SoundCheckPanel.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// The QML module is linked in as a static plugin; without this line the "import Orlatch.Record" in
// SetUp would not resolve and the component would not become ready.
Q_IMPORT_QML_PLUGIN(Orlatch_RecordPlugin)

namespace {

// The record page over the app's real recorder, against a private PulseAudio
// daemon (its virtual microphone and computer output) and a private bus for notices.
class RecordSetupViewTest : public ::testing::Test, protected NotificationBus {
protected:
    // The request log has to be in place before the engine loads anything, so it is installed here
    // and not beside the component in SetUp.
    RecordSetupViewTest() { engine.setNetworkAccessManagerFactory(&requests); }
    void SetUp() override
    {
        ORLATCH_NEED(SoundDaemon::available() && speechToolsAvailable(), "pulseaudio, pulseaudio-utils, espeak-ng and sox");
        // False selects the Chinese texts, which the literal status and button strings in the
        // tests are compared with.
        L10n::useInterfaceLanguage(false);
        daemon = std::make_unique<SoundDaemon>();
        // A fatal failure inside a helper leaves just that helper; the macro makes SetUp stop too,
        // before connection is dereferenced on the next line.
        ASSERT_NO_FATAL_FAILURE(startNotifications());
        desktop = std::make_unique<DesktopNotifications>(*connection);
        notifier = std::make_unique<Notifier>(*desktop);
        store = std::make_unique<SessionStore>(home.path(u"library/Sessions"_s));
        // Shared ownership: the services handed to the model keep their own reference to the same
        // recorder, so the tests and the page watch one phase and one error.
        recorder = std::make_shared<RecordingController>(*store, *notifier);
        services.recorder = recorder;
        services.exchange = std::make_shared<ExchangeJobs>();
        model = std::make_unique<AppModel>(*store, services);
        mics = std::make_unique<InputDeviceList>();
        checker = std::make_unique<SoundChecker>(*recorder);
        pane = std::make_unique<RecordPaneModel>(*model, *mics, checker.get());
        QQmlComponent component(&engine);
        // The pane is a required property, so creation fails unless it is passed as an initial
        // property. In return the page's bindings never see it unset.
        component.setData("import QtQuick\nimport Orlatch.Record\n"
                          "Window { id: w; width: 1000; height: 900; required property var pane\n"
                          "  RecordPane { anchors.fill: parent; model: w.pane } }",
                          QUrl(u"qrc:/record.qml"_s));
        // Inline data has been compiled by the time setData returns, so QML errors can be reported
        // here instead of as a null window later.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The cast to QObject* lets QML's var property hold the pane by reference; the fixture's
        // unique_ptr still owns it.
        made.reset(component.createWithInitialProperties({{u"pane"_s, QVariant::fromValue<QObject*>(pane.get())}}));
        window = qobject_cast<QQuickWindow*>(made.get());
        ASSERT_TRUE(window) << component.errorString().toStdString();
        checker->setMainWindow(window);
        window->show();
        window->requestActivate();
        // Runs the event loop until the window is on screen. Item sizes and click positions mean
        // nothing before that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30'000));
    }
    void TearDown() override
    {
        // The window goes first because its bindings read the pane, and the pane goes before the
        // checker, device list and model it was built on. After a failed SetUp some of these are
        // still null, and resetting them does nothing.
        made.reset();
        pane.reset();
        checker.reset();
        mics.reset();
        model.reset();
        recorder.reset();
        store.reset();
        notifier.reset();
        desktop.reset();
        stopNotifications();
        daemon.reset();
    }

    QQuickItem* item(const QString& name) { return findItem(*window, name); }
    // Sends a press and release to the window at the item's centre, so whatever lies on top there
    // receives it. True means the click was sent, not that the page reacted; callers check the
    // effect themselves.
    bool click(const QString& name)
    {
        QQuickItem* target = nullptr;
        // The item is looked up again on each poll, since the page may make or replace it
        // meanwhile. A width above zero shows that layout has reached it, without which the centre
        // would be wrong.
        if (!QTest::qWaitFor([&] { return (target = item(name)) && target->isVisible() && target->width() > 0; }, 5000))
            return false;
        // Mouse events take window coordinates. An item 80 by 28 at scene position (100, 50) is
        // clicked at (140, 64).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    RecordSetup* setup() { return pane->setup(); }
    // Collects texts parent before child and siblings in child order, which the list comparisons
    // in the import test depend on. An item under a hidden parent counts as hidden too.
    QStringList visibleTexts(const QString& name)
    {
        QStringList out;
        // The lambda calls itself through this variable, so it needs a std::function; an auto
        // variable could not be named in its own initialiser.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (i->objectName() == name && i->isVisible())
                out.append(i->property("text").toString());
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        return out;
    }
    // Presses the button of the card whose status reads `status`.
    bool pressCard(const std::function<bool(const QVariantMap&)>& which)
    {
        // Cards move as others come and go: click where the settled layout put the button.
        if (!QQuickTest::qWaitForPolish(window, 5000))
            return false;
        // The predicate is given the card's data map, not its status text. The walk does not stop
        // at a match, so if several cards fit, the last one in child order is pressed.
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (i->objectName() == u"processingCard"_s && i->isVisible() && which(i->property("card").toMap()))
                found = i;
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        if (!found)
            return false;
        QQuickItem* button = findItem(found, u"processingCard.button"_s);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        return true;
    }

    // Declared first and so destroyed last, after the members whose files lie under it.
    TempHome home;
    std::unique_ptr<SoundDaemon> daemon;
    std::unique_ptr<DesktopNotifications> desktop;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<SessionStore> store;
    std::shared_ptr<RecordingController> recorder;
    AppServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<InputDeviceList> mics;
    std::unique_ptr<SoundChecker> checker;
    std::unique_ptr<RecordPaneModel> pane;
    canaries::RequestLog requests;  // before the engine, which it outlives
    QQmlEngine engine;
    // Owns the root QML object. Being declared after the engine, it would be destroyed before the
    // engine even if TearDown had not already reset it.
    std::unique_ptr<QObject> made;
    // Borrowed from made, and dangling once that is reset.
    QQuickWindow* window = nullptr;
};

}  // namespace

// The steps build on each other: the last card clicked is the meeting, and the slides toggle, the
// recording and the final source name all rely on that choice still being stored.
TEST_F(RecordSetupViewTest, TheChoicesPersistTheCheckHearsTheMicrophoneAndStartShowsTheLiveView)
{
    ASSERT_TRUE(setup());
    // The three cards share the row evenly, whole points wide; the options take three equal columns.
    QQuickItem* row = nullptr;
    // An item exists before it is laid out, so a plausible width is awaited before any column is
    // computed from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = item(u"recordSetup.cards"_s)) && row->width() > 300; }, 30'000));
    // The 20 is two gaps of 10. A row 960 wide gives floor(940 / 3) = 313 a card, and the third
    // card then starts at 2 * 323 = 646.
    const double cell = std::floor((row->width() - 20) / 3);
    for (const QString& name : {u"sourceCard.web"_s, u"sourceCard.meeting"_s, u"sourceCard.mic"_s})
        EXPECT_TRUE(QTest::qWaitFor([&] { return item(name)->width() == cell; }, 30'000)) << name.toStdString();
    EXPECT_EQ(item(u"sourceCard.mic"_s)->x(), std::round(2 * (cell + 10)));
    QQuickItem* options = item(u"recordSetup.options"_s);
    const double column = std::floor((options->width() - 20) / 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(u"option.language"_s)->width() == column; }, 30'000));
    // Three columns put five options in two rows: two rows of 28 and one gap of 6 make 62.
    EXPECT_EQ(options->height(), 28 * 2 + 6) << "five options in two rows";
    // Each card, clicked, is the source in the settings and in the page.
    const struct {
        // The meeting stands last on purpose, as the later steps need it selected. The sound pill
        // is expected for both online sources and not for the microphone alone.
        QString card, kind;
        bool includesMic;
        bool soundPill;
    } cases[] = {
        {u"web"_s, u"online"_s, false, true},
        {u"mic"_s, u"inPerson"_s, false, false},
        {u"meeting"_s, u"online"_s, true, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(click(u"sourceCard."_s + c.card));
        // Read without waiting: the simulated click is delivered before click returns, so the
        // choice must be stored by the click handler itself.
        EXPECT_EQ(RecordingPrefs::standard().string(u"kind"_s), c.kind);
        EXPECT_EQ(RecordingPrefs::onlineIncludesMic(), c.includesMic);
        // The pill is expected to be absent from the item tree for the microphone source, not just
        // hidden, hence the comparison with null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (item(u"option.sound"_s) != nullptr) == c.soundPill; }, 30'000)) << c.card.toStdString();
        EXPECT_EQ(item(u"recordSetup.zoomNote"_s)->isVisible(), c.kind == u"online"_s);
    }
    // The screen turned on for the meeting shows the slides toggle; clicking it stores the choice.
    setup()->chooseScreen(true);
    ASSERT_TRUE(click(u"option.slides.pill"_s));
    // The home is fresh and the toggle is clicked once, so false here also shows that slides were
    // on to begin with.
    EXPECT_FALSE(RecordingPrefs::captureSlides());
    setup()->chooseScreen(false);

    // The check hears speech played into the virtual microphone, and the bar moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker->running(); }, 15000));
    QQuickItem* micSection = item(u"soundCheck.mic"_s);
    ASSERT_TRUE(micSection);
    QQuickItem* fill = findItem(micSection, u"soundCheck.fill"_s);
    ASSERT_TRUE(fill);
    // Measured before any speech is played; the bar must later grow by more than 20 beyond it, so
    // a little noise is not taken for speech.
    const double quiet = fill->width();
    const Speech talk = makeSpeech(home.path(), u"talk"_s, u"good morning everyone, the lecture starts now"_s);
    // Plays into the sink that feeds the virtual microphone, so the sound reaches the page as
    // microphone input and not as computer output.
    daemon->play(talk.wav, u"mic_feed"_s, u"speaker"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fill->width() > quiet + 20; }, 15000)) << "level " << checker->micLevel();

    // Start from the button: the pane turns to the live view.
    ASSERT_TRUE(click(u"recordSetup.start"_s));
    // The click only begins the start. The phase changes later, and an error message, if there is
    // one, is printed when the wait runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->phase() == Recorder::Phase::recording; }, 30000))
        << recorder->errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(item(u"recordPane.live"_s)->isVisible());
    EXPECT_EQ(item(u"recordPane.setup"_s)->property("active").toBool(), false);
    EXPECT_FALSE(checker->running()) << "the check steps aside while recording";
    // Stopping is a coroutine; waitFor keeps the event loop turning until it has finished.
    QCoro::waitFor(recorder->stop());
    // The pane makes a new setup after the recording. Item pointers found earlier, such as fill,
    // belong to the old page and must not be used from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup() && item(u"recordSetup"_s); }, 10000));
    EXPECT_EQ(setup()->sourceName(), u"meeting"_s) << "the new setup reads the settings again";
}

// A start that fails leaves the setup with its error card; a fault the sound settings cannot mend has no button.
// At the smallest main window (860 less the sidebar's 256) the English options keep their
// words whole: two a row where three would cut them ("Sound Whole...puter").
TEST_F(RecordSetupViewTest, TheOptionsKeepTheirWordsAtTheSmallestWindowInEnglish)
{
    RecordSetup* page = pane->setup();
    ASSERT_TRUE(page);
    L10n::useInterfaceLanguage(true);
    page->chooseLocale(u"en-GB"_s);  // the options are made again, in English
    // 860 - 256 leaves 604 for the page.
    window->resize(860 - 256, 560);
    QQuickItem* options = item(u"recordSetup.options"_s);
    ASSERT_TRUE(options);
    // Lists each visible pill whose text is elided, as text, actual width and wanted width, so
    // that a failure tells how much room was missing.
    const auto cut = [&] {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (i->objectName() == u"pill.value"_s && i->isVisible() && i->property("truncated").toBool())
                out.append(i->property("text").toString() + u" "_s + QString::number(i->width()) + u"/"_s
                           + QString::number(i->implicitWidth()));
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        return out;
    };
    // Whether a text is truncated is known only after layout, so pending polish is let through
    // before the first look at it.
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut().isEmpty(); }, 3000))
        << cut().join(u", "_s).toStdString() << " in " << options->property("columns").toInt() << " columns of "
        << options->width();
    // The language is set for the whole process, not for this window, so it is put back.
    L10n::useInterfaceLanguage(false);
}

TEST_F(RecordSetupViewTest, AFailedStartShowsItsErrorCard)
{
    ASSERT_TRUE(setup());
    // The bad locale is written straight to the settings, past the page's own language choice, and
    // the start is expected to fail on it.
    RecordingPrefs::standard().set(u"locale"_s, u"not a language"_s);
    ASSERT_TRUE(click(u"recordSetup.start"_s));
    // Waits for both, the error and the end of the attempt, because the start button checked at
    // the end is enabled again only when the recorder is idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->errorMessage().has_value() && !recorder->isBusy(); }, 30000));
    QQuickItem* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (card = item(u"recordSetup.error"_s)) && card->isVisible(); }, 30'000));
    EXPECT_EQ(findItem(card, u"errorCard.message"_s)->property("text").toString(), *recorder->errorMessage());
    EXPECT_FALSE(findItem(card, u"errorCard.settings"_s)->isVisible());
    EXPECT_TRUE(item(u"recordSetup.start"_s)->property("enabled_").toBool()) << "the recorder is idle again";
}

// Without any microphone the start fails; the card and the permission line
// offer the desktop's sound settings, which open.
TEST_F(RecordSetupViewTest, AMissingMicrophoneLeadsToTheSoundSettings)
{
    // A stand-in for the desktop's sound settings on PATH.
    const QString bin = home.path(u"bin"_s);
    QDir().mkpath(bin);
    const QString marker = home.path(u"opened"_s);
    {
        // The inner scope closes the script before it is run; until then its content might be
        // unwritten, and Linux refuses to execute a file that is open for writing.
        QFile settings(bin + u"/pavucontrol"_s);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // Running the script leaves the marker file behind, which is how the test learns that the
        // settings were opened.
        settings.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    }
    QFile::setPermissions(bin + u"/pavucontrol"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH, so the script is found before an installed pavucontrol while
    // other tools can still be found.
    qputenv("PATH", bin.toUtf8() + ":" + path);
    // The virtual microphone is a remapped source, so unloading that module takes it away. The
    // device list is refreshed afterwards to notice the loss.
    ASSERT_TRUE(daemon->pactl({u"unload-module"_s, u"module-remap-source"_s}));
    mics->refresh();
    ASSERT_TRUE(setup());
    // The microphone source is chosen so that the missing device matters to both the permission
    // line and the start.
    ASSERT_TRUE(click(u"sourceCard.mic"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(u"permissionLine.open"_s)->isVisible(); }, 30'000));
    EXPECT_EQ(item(u"permissionLine.text"_s)->property("text").toString(), u"这台电脑上用不了麦克风：没找到麦克风"_s);
    ASSERT_TRUE(click(u"recordSetup.start"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->errorMessage().has_value() && !recorder->isBusy(); }, 30000));
    QQuickItem* card = item(u"recordSetup.error"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 30'000));
    QQuickItem* button = findItem(card, u"errorCard.settings"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 30'000)) << recorder->errorMessage()->toStdString();
    EXPECT_EQ(button->property("text").toString(), u"打开声音设置"_s);
    ASSERT_TRUE(click(u"errorCard.settings"_s));
    // The script runs as a process of its own, so the marker can appear some time after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000));
    qputenv("PATH", path);
}

// A Bluetooth headset as the system's default input: the warning shows while
// the microphone is used, and goes with the web source.
TEST_F(RecordSetupViewTest, ABluetoothMicrophoneInUseIsWarnedAbout)
{
    // The headset is a second source over the same feed as the virtual microphone; the bus
    // property is what marks it as Bluetooth.
    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                               u"source_name=headset"_s, u"source_properties=device.bus=bluetooth"_s}));
    ASSERT_TRUE(daemon->pactl({u"set-default-source"_s, u"headset"_s}));
    // Refreshed after both changes, so that the list sees the new source and that it is the
    // default.
    mics->refresh();
    ASSERT_TRUE(setup());
    const struct {
        QString card;
        // True for the two sources that use the microphone. Web stands between them, so the
        // warning has to go away and come back.
        bool warned;
    } cases[] = {{u"mic"_s, true}, {u"web"_s, false}, {u"meeting"_s, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(click(u"sourceCard."_s + c.card));
        EXPECT_TRUE(QTest::qWaitFor([&] { return item(u"recordSetup.bluetooth"_s)->isVisible() == c.warned; }, 30'000))
            << c.card.toStdString();
    }
    // A microphone of its own chosen: the headset is no longer the one in use.
    setup()->chooseMic(u"virt_mic"_s);
    // The source is still the meeting, which uses a microphone, so the warning can go only because
    // another device was picked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item(u"recordSetup.bluetooth"_s)->isVisible(); }, 30'000));
}

// A stand-in for the downloader, installed as the app's own checked copy: it
// reports 42.5 % and then waits until it is stopped.
const QByteArray standin = R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/arguments"
echo "[download]  42.5% of 1.00MiB"
sleep 60
)";

// A link and a file queued from the page go through the real import worker:
// the link's card shows its download, the file waits behind it; cancelling the
// link moves the worker on to the file, whose card follows its stages until it
// too is cancelled, leaving no recording behind.
TEST_F(RecordSetupViewTest, QueuedImportsMoveThroughTheirStagesAndCancelFromTheirCards)
{
    // These optional steps are switched off before anything is queued, so that they add nothing to
    // the file's import.
    for (const QString& key : {RecordingPrefs::Keys::captureSlides, RecordingPrefs::Keys::findSpeakers,
                               RecordingPrefs::Keys::autoSummarize, RecordingPrefs::Keys::autoClean})
        RecordingPrefs::standard().set(key, false);
    // The spoken sample is English, so the transcription language has to match it.
    RecordingPrefs::standard().set(RecordingPrefs::Keys::locale, u"en-US"_s);
    const QString tool = LinkImport::ownTool();
    QDir().mkpath(QFileInfo(tool).path());
    {
        QFile out(tool);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(standin);
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile digest(tool + u".sha256"_s);
        ASSERT_TRUE(digest.open(QIODevice::WriteOnly));
        digest.write(QCryptographicHash::hash(standin, QCryptographicHash::Sha256).toHex());
    }
    ASSERT_EQ(LinkImport::existingTool().value_or(tool), tool) << "a downloader installed on this machine would be used";
    const Speech talk = makeSpeech(home.path(), u"lecture"_s,
                                   u"thank you all for coming today, we will talk about growth and retention and pricing"_s);

    ASSERT_TRUE(setup());
    // The clipboard reader is replaced by an empty one, so what happens to be on the machine's
    // clipboard cannot fill the sheet.
    setup()->linkSheet().clipboard = [] { return QString(); };
    ASSERT_TRUE(click(u"recordSetup.pasteLink"_s));
    ASSERT_TRUE(setup()->linkSheet().isOpen());
    setup()->linkSheet().setText(u"https://www.example.com/watch?v=lecture"_s);
    ASSERT_TRUE(click(u"linkSheet.import"_s));
    // Queued after the link, which fixes the order of the two cards expected below.
    setup()->importFiles({QUrl::fromLocalFile(talk.wav)});

    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleTexts(u"processingCard.status"_s)
                                             == QStringList{u"下载 42%"_s, u"排队中"_s}; }, 20000))
        << visibleTexts(u"processingCard.status"_s).join(u", "_s).toStdString();
    EXPECT_TRUE(visibleTexts(u"processingCard.footer"_s).contains(u"前面还有 1 项"_s));
    EXPECT_EQ(visibleTexts(u"recordSetup.processingCount"_s), QStringList{u"2 项"_s});
    {
        // The link reaches the downloader after "--", so that it is never read as an option.
        QFile arguments(QFileInfo(tool).path() + u"/arguments"_s);
        ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{u"--"_s, u"https://www.example.com/watch?v=lecture"_s}));
    }

    ASSERT_TRUE(pressCard([](const QVariantMap& card) { return card[u"isLink"_s].toBool(); }));
    // Keeps each status the remaining card passed through, for the failure message if
    // transcription is never reached.
    QStringList seen;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList now = visibleTexts(u"processingCard.status"_s);
        if (now.size() == 1 && !seen.contains(now[0]))
            seen.append(now[0]);
        // One card left means the link's is gone; a status starting with the word for transcribing
        // means the worker has moved on to the file.
        return now.size() == 1 && now[0].startsWith(u"转写"_s);
    }, 30000)) << seen.join(u", "_s).toStdString();
    ASSERT_TRUE(pressCard([](const QVariantMap& card) { return !card[u"isLink"_s].toBool(); }));
    // An empty queue is not enough: the worker must have ended too before the store is examined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->imports().items.empty() && !model->importWorker(); }, 30000));
    EXPECT_FALSE(item(u"recordSetup.processing"_s)->isVisible());
    EXPECT_TRUE(store->all().empty()) << "the cancelled import's recording went to the Trash";
}

// Imports show as cards that follow their stages; a card's button cancels it.
// Files to import named with canaries, and a link holding one: each card shows its
// name as written, with the page's menus and sheets opened.
TEST_F(RecordSetupViewTest, ImportsNamedWithCanariesShowTheirNamesAsWritten)
{
    ImportQueue queue;
    // Only the names matter: the test writes no such files and gives the queue straight to the
    // model.
    for (const QString& name : canaries::all)
        queue.append(ImportItem(QUuid::createUuid(), {ImportItem::Origin::Kind::file,
                                                      QUrl::fromLocalFile(home.path(canaries::fileName(name) + u".m4a"_s))}));
    queue.append(ImportItem(QUuid::createUuid(),
                            {ImportItem::Origin::Kind::link, QUrl(u"https://www.example.com/v/"_s + canaries::markup)}));
    model->setImports(queue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(u"recordSetup.processing"_s) && item(u"recordSetup.processing"_s)->isVisible(); }, 30'000));
    // The log passed here is the one the engine's network access goes through, so a request caused
    // by a name can be noticed.
    canaries::expectCanariesPlain(*window, window->contentItem(), requests,
                                  {u"<img src=x onerror=alert(1)>"_s, canaries::templateSyntax, canaries::emoji});
}

// Sets the stages by hand instead of running an import, so each status text can be checked without
// a downloader or speech.
TEST_F(RecordSetupViewTest, ProcessingCardsFollowTheirStagesAndCancel)
{
    ImportItem link(QUuid::createUuid(), {ImportItem::Origin::Kind::link, QUrl(u"https://www.example.com/v/1"_s)});
    ImportItem file(QUuid::createUuid(), {ImportItem::Origin::Kind::file, QUrl::fromLocalFile(home.path(u"talk.m4a"_s))});
    ImportQueue queue;
    queue.append(link);
    queue.append(file);
    model->setImports(queue);
    QQuickItem* section = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (section = item(u"recordSetup.processing"_s)) && section->isVisible(); }, 30'000));
    // Searches below the processing section alone, in card order, so index 0 is the link and index
    // 1 the file.
    auto statuses = [&] {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (i->objectName() == u"processingCard.status"_s && i->isVisible())
                out.append(i->property("text").toString());
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(section);
        return out;
    };
    EXPECT_EQ(statuses(), (QStringList{u"排队中"_s, u"排队中"_s}));
    const struct {
        ImportItem::Stage stage;
        // The stage values show the rounding: 0.42 becomes 42%, and 125 of 600 seconds becomes 2
        // of 10 minutes, as 125 / 60 is cut to 2.
        QString status;
    } stages[] = {
        {ImportItem::Stage::gettingTool(), u"准备下载工具"_s},
        {ImportItem::Stage::downloading(0.42), u"下载 42%"_s},
        {ImportItem::Stage::transcribing(125, 600), u"转写 2 / 10 分钟"_s},
    };
    for (const auto& s : stages) {
        queue.setStage(link.id, s.stage);
        model->setImports(queue);
        // value(0) gives an empty string when no card is there, so a poll that falls between two
        // layouts does not read out of range.
        EXPECT_TRUE(QTest::qWaitFor([&] { return statuses().value(0) == s.status; }, 30'000)) << s.status.toStdString();
    }
    // The waiting file's card is cancelled with its button, leaving the link.
    QQuickItem* second = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* i) {
        if (i->objectName() == u"processingCard"_s && i->property("card").toMap()[u"isLink"_s] == false)
            second = i;
        for (QQuickItem* c : i->childItems())
            find(c);
    };
    find(section);
    ASSERT_TRUE(second);
    QQuickItem* button = findItem(second, u"processingCard.button"_s);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->imports().items.size() == 1; }, 30'000));
    // The id shows that the right item went: the link stays although it stands first and is
    // already under way.
    EXPECT_EQ(model->imports().items[0].id, link.id);
}
