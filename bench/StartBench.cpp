// From the Start button's click, and from the hot key, to the first sample the
// recording keeps (goal: under 300 ms at any load), through the whole app: the
// main window on a private Xvfb, the X server's own events (XTest) from another
// connection, the central model, the recorder on a private PulseAudio daemon,
// the speech model loading meanwhile. Beside it, the anchor: the recorder's
// start called directly. Quiet and under a CPU hog (stress-ng, twice as many
// workers as the bench's cores, on all of them).
//
// The time of the first sample: the stop call less the length of the sound kept.
// Ten starts of each kind; the median is the figure, the highest beside it.
//
// And what the window costs while a recording shows (liveViewWhileRecording): the whole
// process's CPU time over 30 s of the live view, beside 30 s of the record page just before.
//
//     taskset -c a-b build/bin/orlatch_start_bench

#include "BenchSupport.h"
#include "CpuHog.h"

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "library/SessionStore.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/hotkeys/XServer.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"
#include "services/RecordingPrefs.h"
#include "support/TempHome.h"
#include "ui/main/Alert.h"
#include "ui/main/MainViewModel.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<XServer>& display()
{
    static std::unique_ptr<XServer> server;
    return server;
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// What a user's hand does, as the X server gets it: XTest events from a connection of their own.
class Hand {
public:
    explicit Hand(const QByteArray& name) : c_(xcb_connect(name.constData(), nullptr))
    {
        symbols_ = xcb_key_symbols_alloc(c_);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Hand()
    {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(c_);
    }
    void moveTo(QPoint at)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, qint16(at.x()), qint16(at.y()), 0);
        sync();
    }
    // The press's wall-clock time.
    double click()
    {
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        const double at = wallSeconds();
        xcb_flush(c_);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
        return at;
    }
    // ctrl+alt+super+`key`; the wall-clock time of the key's press.
    double chord(xcb_keysym_t key)
    {
        const xcb_keysym_t held[] = {XK_Control_L, XK_Alt_L, XK_Super_L};
        for (xcb_keysym_t k : held)
            fake(XCB_KEY_PRESS, k);
        fake(XCB_KEY_PRESS, key);
        const double at = wallSeconds();
        xcb_flush(c_);
        fake(XCB_KEY_RELEASE, key);
        for (xcb_keysym_t k : held)
            fake(XCB_KEY_RELEASE, k);
        sync();
        return at;
    }

private:
    void fake(quint8 type, xcb_keysym_t symbol)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, symbol);
        if (codes && codes[0] != XCB_NO_SYMBOL)
            xcb_test_fake_input(c_, type, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        free(codes);
    }
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_window_t root_ = 0;
};

// The app as a user meets it: a private home, library and sound server, the record page shown.
struct App {
    TempHome home;
    SoundDaemon daemon;
    SessionStore store{home.path(u"library/Sessions"_s)};
    DesktopNotifications desktop{QDBusConnection(u"orlatch-bench-none"_s)};
    Notifier notifier{desktop};
    std::shared_ptr<RecordingController> recorder = std::make_shared<RecordingController>(store, notifier);
    std::unique_ptr<AppModel> model;
    Alert alert;
    std::unique_ptr<MainViewModel> view;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    std::optional<SessionMeta> finished;

    bool open()
    {
        RecordingPrefs::setSource(RecordingSource::mic);
        RecordingPrefs::setLocale(u"en-US"_s);
        QObject::connect(recorder.get(), &Recorder::finished, [this](const SessionMeta& meta) { finished = meta; });
        AppServices services;
        services.recorder = recorder;
        model = std::make_unique<AppModel>(store, services);
        view = std::make_unique<MainViewModel>(*model, Settings::standard(), alert);
        view->finishGuide();
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->setInitialProperties({{u"commands"_s, QVariant::fromValue<QObject*>(nullptr)},
                                      {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view.get()))}});
        engine->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        if (engine->rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
        if (!window)
            return false;
        model->setRoute(Route::record());
        window->setPosition(0, 0);
        window->show();
        model->registerHotKeys();
        return QTest::qWaitFor([&] { return window->isExposed(); }, 30'000);
    }

    // The record page with its Start button, ready for a press.
    QQuickItem* startButton()
    {
        QQuickItem* button = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                button = findItem(window->contentItem(), u"recordSetup.start"_s);
                return recorder->phase() == Recorder::Phase::idle && button && button->isVisible()
                       && button->isEnabled();
            },
            60'000);
        return ready ? button : nullptr;
    }

    // Records a second and a half after `press` and stops: the press to the first sample kept.
    std::optional<double> measure(double press)
    {
        if (!QTest::qWaitFor([&] { return recorder->phase() == Recorder::Phase::recording; }, 60'000))
            return std::nullopt;
        QTest::qWait(1500);
        finished.reset();
        const double stopAt = wallSeconds();
        model->stopRecording();
        if (!QTest::qWaitFor([&] { return finished.has_value() && recorder->phase() == Recorder::Phase::idle; },
                             120'000))
            return std::nullopt;
        model->setRoute(Route::record());
        return stopAt - press - finished->duration;
    }
};

void startToFirstSample(benchmark::State& state, bool hogged)
{
    if (!display() || !display()->isRunning() || !SoundDaemon::available()) {
        state.SkipWithError("needs Xvfb, pulseaudio and pulseaudio-utils");
        return;
    }
    App app;
    if (!app.open()) {
        state.SkipWithError("the main window did not open");
        return;
    }
    Hand hand(display()->display());
    CpuHog hog(hogged);
    std::vector<double> clicks, keys, calls, loads;
    for (auto _ : state) {
        for (int r = 0; r < 10; ++r) {
            QQuickItem* button = app.startButton();
            if (!button) {
                state.SkipWithError("no Start button");
                return;
            }
            hand.moveTo(button->mapToGlobal(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            QTest::qWait(200);
            if (const auto took = app.measure(hand.click()))
                clicks.push_back(*took);
            if (!app.startButton())
                return state.SkipWithError("no Start button");
            if (const auto took = app.measure(hand.chord(XK_r)))
                keys.push_back(*took);
            // The anchor: the recorder's own start, called directly.
            app.startButton();
            const double called = wallSeconds();
            app.recorder->start(RecordingKind::inPerson, true, std::nullopt, ScreenMode::off, u"en-US"_s, std::nullopt);
            if (const auto took = app.measure(called))
                calls.push_back(*took);
            loads.push_back(loadAverage());
        }
    }
    if (clicks.empty() || keys.empty() || calls.empty())
        return state.SkipWithError("no recording started");
    state.counters["click_to_first_sample_ms"] = CoreShares::median(clicks) * 1000;
    state.counters["click_highest_ms"] = *std::max_element(clicks.begin(), clicks.end()) * 1000;
    state.counters["hot_key_to_first_sample_ms"] = CoreShares::median(keys) * 1000;
    state.counters["hot_key_highest_ms"] = *std::max_element(keys.begin(), keys.end()) * 1000;
    state.counters["start_call_to_first_sample_ms"] = CoreShares::median(calls) * 1000;
    state.counters["start_call_highest_ms"] = *std::max_element(calls.begin(), calls.end()) * 1000;
    state.counters["load_average"] = CoreShares::median(loads);
}

// The whole process's CPU time (the main thread, the render thread and Mesa's drawing threads)
// over `seconds` of wall time, as a share of one core.
double processShare(int seconds)
{
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    const double from = wallSeconds();
    QTest::qWait(seconds * 1000);
    return 100.0 * (cpu() - before) / (wallSeconds() - from);
}

// What a recording's window costs the machine while it shows: the main window's process over
// 30 s of the live view of a silent microphone (the dot's pulse, the clock, the level), beside
// the same window on the record page just before, in the same run.
void liveViewWhileRecording(benchmark::State& state)
{
    if (!display() || !display()->isRunning() || !SoundDaemon::available()) {
        state.SkipWithError("needs Xvfb, pulseaudio and pulseaudio-utils");
        return;
    }
    App app;
    if (!app.open() || !app.startButton()) {
        state.SkipWithError("the main window did not open");
        return;
    }
    for (auto _ : state) {
        QTest::qWait(2000);
        state.counters["record_page_percent_of_one_core"] = processShare(30);
        app.recorder->start(RecordingKind::inPerson, true, std::nullopt, ScreenMode::off, u"en-US"_s, std::nullopt);
        if (!QTest::qWaitFor([&] { return findItem(app.window->contentItem(), u"liveRecording.dot"_s) != nullptr
                                          && app.recorder->phase() == Recorder::Phase::recording; }, 60'000))
            return state.SkipWithError("no recording started");
        QTest::qWait(2000);
        state.counters["live_view_percent_of_one_core"] = processShare(30);
        state.counters["load_average"] = loadAverage();
        app.model->stopRecording();
        if (!QTest::qWaitFor([&] { return app.recorder->phase() == Recorder::Phase::idle; }, 120'000))
            return state.SkipWithError("the recording did not stop");
    }
}

}  // namespace

BENCHMARK(liveViewWhileRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(startToFirstSample, quiet, false)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(startToFirstSample, hogged, true)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The app's window on an X server of the bench's own.
    display() = std::make_unique<XServer>();
    if (display()->isRunning()) {
        qputenv("DISPLAY", display()->display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    display().reset();
    return 0;
}
