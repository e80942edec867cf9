// The live recording on a desktop of its own (run by LiveDesktopTest under
// Xvfb with a window manager): start from the tray panel, watch the live
// transcript fill from speech, pause and resume, mark with the hot key and
// write the note in the floating panel, ask a live question, stop from the
// tray panel, then the finishing card and the recording in the sidebar.
// Pictures of each face go to $ORLATCH_SHOTS, named with $ORLATCH_SHOT_SUFFIX.

#include "LiveFixture.h"

#include "core/L10n.h"
#include "library/SessionStore.h"
#include "platform/hotkeys/HotKeyGrabber.h"
#include "services/RecordingPrefs.h"
#include "ui/kit/KitQml.h"
#include "ui/kit/Theme.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/MainWindowRouter.h"
#include "ui/main/SidebarModel.h"
#include "ui/main/MenuBarPanelModel.h"
#include "ui/record/live/LiveAskModel.h"
#include "ui/record/live/LiveRecordingModel.h"
#include "ui/record/live/LiveTranscriptModel.h"
#include "ui/record/live/MarkPanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <sys/mount.h>

#include "support/Need.h"

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

const QString firstWords = u"Good morning everyone. Today we look at the budget for the new office."_s;
const QString moreWords = u"The second point is the timeline. We move in the spring."_s;

QString suffix() { return qEnvironmentVariable("ORLATCH_SHOT_SUFFIX", u"zh-light"_s); }

bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(u"xdotool"_s, arguments);
    return p.waitForFinished(10'000) && p.exitCode() == 0;
}

// The X server's own answer: the window that typed keys go to now is this one.
bool xFocusIs(const QWindow* window)
{
    QProcess p;
    p.start(u"xdotool"_s, {u"getwindowfocus"_s});
    return p.waitForFinished(10'000) && p.exitCode() == 0
           && p.readAllStandardOutput().trimmed().toULongLong() == window->winId();
}

// The window asked for the keys until it has them. The window manager passes over an application's
// request whose time is older than the focused window's last key (on a crowded machine, now and then
// the case for a window just shown); then the window is activated as a pager would, and, as the
// window manager passes over that too now and then on two crowded cores, given the keys by the X
// server itself, as a click would (the window manager follows the focus it sees move).
bool activated(QWindow* window)
{
    QElapsedTimer asked;
    int asks = 0;
    return waitFor([&] {
        if (window->isActive())
            return true;
        // A panel that lost the keys to another window at once closed itself, as it should (a
        // window of the app activated late on a crowded machine): opened again, as a click would.
        if (!window->isVisible()) {
            window->show();
            asks = 0;
            asked.invalidate();
        }
        if (!asked.isValid() || asked.elapsed() > 1'000) {
            const QString id = QString::number(window->winId());
            if (asks == 0)
                window->requestActivate();
            else if (asks % 2 == 1)
                xdotool({u"windowactivate"_s, id});
            else
                xdotool({u"windowfocus"_s, id});
            ++asks;
            asked.start();
        }
        return false;
    }, 30'000);
}

void shoot(QQuickWindow* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORLATCH_SHOTS");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    // A frame drawn after the last change, not the one before it.
    window->update();
    QCoreApplication::processEvents();
    const QImage image = window->grabWindow();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(folder + u'/' + name + u'-' + suffix() + u".png"_s)) << name.toStdString();
}

QQuickItem* find(QQuickWindow* window, const QString& name) { return window ? findItem(*window, name) : nullptr; }

void click(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = find(window, name);
    ASSERT_TRUE(item) << name.toStdString();
    ASSERT_TRUE(item->isEnabled()) << name.toStdString();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

class LiveDesktop : public LiveTest {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb"_s, "an X server (LiveDesktopTest runs this)");
        LiveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        L10n::useInterfaceLanguage(suffix().startsWith(u"en"_s));
        Theme::instance()->setDark(suffix().endsWith(u"dark"_s));
        services.recordPane = std::make_shared<MarkPanelService>();
    }
    void TearDown() override
    {
        panel.reset();
        panelModel.reset();
        engine.reset();
        commands.reset();
        view.reset();
        if (model)
            model->unregisterHotKeys();
        LiveTest::TearDown();
    }

    // The main window on the record page, the tray panel beside it, and the hot keys.
    QQuickWindow* openWindows(AppModel& m)
    {
        view = std::make_unique<MainViewModel>(m, Settings::standard(), alert);
        view->finishGuide();
        commands = std::make_unique<MainCommands>(m, [] {});
        engine = std::make_unique<QQmlApplicationEngine>();
        MarkPanel::shared().setEngine(engine.get());
        engine->setInitialProperties({{u"commands"_s, QVariant::fromValue<QObject*>(commands.get())},
                                      {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view.get()))}});
        engine->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        if (engine->rootObjects().isEmpty())
            return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
        m.setRoute(Route::record());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 30'000));
        m.registerHotKeys();
        return window;
    }

    QQuickWindow* openPanel(AppModel& m)
    {
        panel.reset();
        panelModel = std::make_unique<MenuBarPanelModel>(m, nullptr);
        QQmlComponent component(engine.get(), QUrl(u"qrc:/qt/qml/Orlatch/Main/MenuBarPanel.qml"_s));
        panel.reset(component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(panelModel.get())}}));
        auto* window = qobject_cast<QQuickWindow*>(panel.get());
        EXPECT_TRUE(window) << component.errorString().toStdString();
        if (!window)
            return nullptr;
        // Where a tray at the top right would put it.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        window->setPosition(area.right() - window->width() - 8, area.top() + 30);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 30'000));
        return window;
    }

    Alert alert;
    std::unique_ptr<MainViewModel> view;
    std::unique_ptr<MainCommands> commands;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MenuBarPanelModel> panelModel;
    std::unique_ptr<QObject> panel;
};

}  // namespace

TEST_F(LiveDesktop, RecordsFromTheWindowTheHotKeysAndTheTray)
{
    const Speech first = speech(u"first"_s, firstWords);
    const Speech more = speech(u"more"_s, moreWords);
    RecordingPrefs::setLocale(u"en-US"_s);
    AppModel& m = makeModel();
    connectModel([](const ModelExchange&) { return ModelAnswer::of(u"They look at the **budget** for the new office."_s); });
    QQuickWindow* main = openWindows(m);
    ASSERT_TRUE(main);
    ASSERT_TRUE(HotKeyGrabber::shared().isAvailable());

    // The tray panel, idle: a source button starts the recording at once.
    QQuickWindow* tray = openPanel(m);
    ASSERT_TRUE(tray);
    shoot(tray, u"tray-idle"_s);
    click(tray, u"menuBarPanel.source.2"_s);  // in the room: the microphone
    ASSERT_TRUE(waitFor([&] { return recorder->phase() == Recorder::Phase::recording && recorder->elapsed() > 0.5; }, 60'000));
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::mic);
    ASSERT_TRUE(waitFor([&] { return find(main, u"liveRecording"_s) != nullptr; }));
    LiveRecordingModel& live = *view->liveRecording();
    panel.reset();
    shoot(main, u"live-silent"_s);

    // Speech fills the live transcript; a selection in its first paragraph holds while more arrives.
    ASSERT_TRUE(played(play(first, u"mic_feed"_s)));
    ASSERT_TRUE(waitFor([&] { return find(main, u"paragraphRow.0"_s) != nullptr; }, 60'000));
    QPointer<QQuickItem> text = findItem(find(main, u"paragraphRow.0"_s), u"paragraphRow.text"_s);
    ASSERT_TRUE(text);
    QMetaObject::invokeMethod(text, "select", Q_ARG(int, 0), Q_ARG(int, 4));
    const QString selected = text->property("selectedText").toString();
    EXPECT_EQ(selected.size(), 4);
    const auto shownLength = [&] {
        qsizetype n = 0;
        for (const TranscriptParagraph& p : live.transcript().paragraphs())
            n += p.text.size();
        return n;
    };
    const qsizetype lengthBefore = shownLength();
    const size_t segmentsBefore = recorder->segments().size();
    ASSERT_TRUE(played(play(more, u"mic_feed"_s)));
    ASSERT_TRUE(waitFor([&] { return recorder->segments().size() > segmentsBefore; }, 60'000));
    // The new words reach the rows …
    EXPECT_TRUE(waitFor([&] { return shownLength() > lengthBefore; })) << "the new words did not reach the view";
    // … and the first row is the one selected in: a row made again would be another item (and
    // the old one goes only once deferred deletions have run).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(text) << "the first paragraph's row was made again";
    EXPECT_EQ(findItem(find(main, u"paragraphRow.0"_s), u"paragraphRow.text"_s), text.data())
        << "the first paragraph's row was made again";
    EXPECT_EQ(text->property("selectedText").toString(), selected);
    shoot(main, u"live-speaking"_s);

    // Pause from the window, resume with the hot key.
    click(main, u"liveRecording.pause"_s);
    ASSERT_TRUE(waitFor([&] { return recorder->paused(); }));
    EXPECT_FALSE(find(main, u"liveRecording.mark"_s)->isEnabled());
    shoot(main, u"live-paused"_s);
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+alt+super+p"_s}));
    ASSERT_TRUE(waitFor([&] { return !recorder->paused(); }));

    // The mark hot key: a mark at once, and the floating panel takes the keyboard for its note.
    ASSERT_TRUE(waitFor([&] { return recorder->elapsed() > 6; }));
    ASSERT_TRUE(activated(main));
    const size_t marksBefore = recorder->marks().size();
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+alt+super+m"_s}));
    ASSERT_TRUE(waitFor([&] { return MarkPanel::shared().isOpen(); }));
    EXPECT_EQ(recorder->marks().size(), marksBefore + 1);
    QPointer<QQuickWindow> note = MarkPanel::shared().window();
    ASSERT_TRUE(waitFor([&] { return note->isActive(); })) << "the panel did not get the keyboard";
    // Above every window, on every desktop.
    const WId noteId = note->winId();
    EXPECT_TRUE(waitFor([&] {
        QProcess xprop;
        xprop.start(u"xprop"_s, {u"-id"_s, QString::number(noteId), u"_NET_WM_STATE"_s, u"_NET_WM_DESKTOP"_s});
        const QString state = xprop.waitForFinished(5'000) ? QString::fromLatin1(xprop.readAllStandardOutput()) : QString();
        return state.contains(u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_s) && state.contains(u"_NET_WM_STATE_ABOVE"_s);
    }));
    ASSERT_TRUE(note);
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"budget"_s}));
    ASSERT_TRUE(waitFor([&] { return MarkPanel::shared().box().value() == u"budget"_s; }));
    shoot(note, u"mark-panel"_s);
    ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s}));
    ASSERT_TRUE(waitFor([&] { return !MarkPanel::shared().isOpen(); }));
    ASSERT_TRUE(waitFor([&] { return !recorder->marks().empty() && recorder->marks().back().note == u"budget"_s; }));

    // A live question, answered by the model on 127.0.0.1 and stored.
    click(main, u"liveRecording.ask"_s);
    ASSERT_TRUE(waitFor([&] { return find(main, u"liveAsk.field"_s) != nullptr; }));
    click(main, u"liveAsk.quick.1"_s);
    ASSERT_TRUE(waitFor([&] { return live.ask() && !live.ask()->answering() && live.ask()->showsAnswer(); }, 30'000));
    EXPECT_TRUE(waitFor([&] { return find(main, u"liveAsk.answerBox"_s)->isVisible(); }));
    shoot(main, u"live-ask"_s);
    EXPECT_EQ(store->askHistory(recorder->current()->id).size(), 1u);
    live.closeAsk();
    const QString id = recorder->current()->id;

    // Return in a text field is the field's: typed into the sidebar's search, or while an
    // input method composes there, it stops nothing.
    ASSERT_TRUE(activated(main));
    QQuickItem* search = find(main, u"sidebar.search"_s);
    ASSERT_TRUE(search);
    search->forceActiveFocus();
    ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s, u"KP_Enter"_s, u"type"_s, u"x"_s}));
    ASSERT_TRUE(waitFor([&] { return view->sidebar().query() == u"x"_s; }));
    QInputMethodEvent composing(u"fu"_s, {});
    QCoreApplication::sendEvent(search, &composing);
    ASSERT_TRUE(search->property("inputMethodComposing").toBool());
    QTest::keyClick(main, Qt::Key_Return);
    QInputMethodEvent commit;
    commit.setCommitString(u"y"_s);
    QCoreApplication::sendEvent(search, &commit);
    ASSERT_TRUE(waitFor([&] { return view->sidebar().query() == u"xy"_s; }));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::recording);
    view->sidebar().setQuery({});

    // Stop from the tray panel: the finishing card, then the recording in the sidebar.
    tray = openPanel(m);
    ASSERT_TRUE(tray);
    EXPECT_TRUE(find(tray, u"menuBarPanel.busy"_s)->isVisible());
    shoot(tray, u"tray-busy"_s);
    bool sawFinishing = false;
    QObject::connect(recorder.get(), &Recorder::phaseChanged, [&] {
        if (recorder->phase() == Recorder::Phase::finishing)
            sawFinishing = find(main, u"liveRecording.status"_s) != nullptr;
    });
    click(tray, u"menuBarPanel.stop"_s);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 60'000));
    EXPECT_TRUE(sawFinishing);
    EXPECT_TRUE(waitFor([&] {
        for (const SessionMeta& s : m.sessions())
            if (s.id == id)
                return true;
        return false;
    }));
    panel.reset();
}

// The tray panel hands the keyboard back: whether it closes by itself or opens
// the main window, the main window has the keys again and Ctrl+N acts there.
TEST_F(LiveDesktop, TheMainWindowsShortcutsActAfterTheTrayPanel)
{
    AppModel& m = makeModel();
    QQuickWindow* main = openWindows(m);
    ASSERT_TRUE(main);
    MainWindowRouter::shared().setWindow(main);
    ASSERT_TRUE(activated(main));
    // Pressed up to three times: on a crowded machine a key typed while the window manager still
    // settles the focus can be lost, as a person would press again; a main window that never takes
    // the keys again fails all three.
    const auto newRecordingActs = [&] {
        m.setRoute(Route::vocabulary());
        for (int press = 0; press < 3; ++press)
            if (xdotool({u"key"_s, u"ctrl+n"_s}) && waitFor([&] { return m.route() == Route::record(); }, 3'000))
                return true;
        return false;
    };
    ASSERT_TRUE(newRecordingActs());

    const struct {
        const char* ending;
        std::function<void(QQuickWindow*)> close;
    } endings[] = {
        {"it closes", [](QQuickWindow* tray) { tray->close(); }},
        {"it opens the main window", [&](QQuickWindow* tray) {
             panelModel->close = [tray] { tray->close(); };
             panelModel->openMain();
         }},
    };
    for (const auto& e : endings) {
        QQuickWindow* tray = openPanel(m);
        ASSERT_TRUE(tray);
        ASSERT_TRUE(activated(tray)) << e.ending;
        e.close(tray);
        ASSERT_TRUE(waitFor([&] { return !tray->isVisible(); })) << e.ending;
        EXPECT_TRUE(waitFor([&] { return main->isActive() && xFocusIs(main); }, 10'000))
            << e.ending << ": the main window lost the keys";
        EXPECT_TRUE(newRecordingActs()) << e.ending << " active " << main->isActive() << " xfocus " << xFocusIs(main) << " route " << int(m.route().kind());
        panel.reset();
    }
    MainWindowRouter::shared().setWindow(nullptr);
}

// Free room under 2 GB: the disk notice in the live view, the recording going on.
TEST_F(LiveDesktop, ShowsTheDiskNoticeWhileRoomRunsLow)
{
    const QString root = home.path(u"small"_s);
    QDir().mkpath(root);
    const bool mounted = ::mount("tmpfs", QFile::encodeName(root).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                 "size=1500m") == 0;
    ORLATCH_NEED(mounted, "a tmpfs it can mount");
    useLibrary(root + u"/Sessions"_s);
    AppModel& m = makeModel();
    QQuickWindow* main = openWindows(m);
    ASSERT_TRUE(main);
    ASSERT_TRUE(begin(RecordingKind::online, true, u"zh-CN"_s));
    ASSERT_TRUE(waitFor([&] { return recorder->diskNotice().has_value(); }, 40'000));
    ASSERT_TRUE(waitFor([&] { return find(main, u"liveRecording.notice"_s) != nullptr; }));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::recording);
    shoot(main, u"live-disk-low"_s);
    ASSERT_TRUE(end());
    view.reset();
    engine.reset();
    ::umount2(QFile::encodeName(root).constData(), MNT_DETACH);
}
