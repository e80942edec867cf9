// The app's start to a usable window, its resident memory while idle, and its
// wake-ups while idle, over an empty library and one of 1,000 recordings. Each
// figure has beside it a bare Qt Quick window's (BareWindow.cpp), started the
// same way in the same run.
//
// Both run as a person's desktop runs them: a private Xvfb with a black root,
// openbox, a tray (trayer), a session bus and a PulseAudio daemon, in a
// temporary home whose guide and one-time hints were already seen. "Usable" is timed from just
// before the program starts until its window is mapped, its first frame is on
// screen (sampled pixels are no longer the black root) and its main thread has
// answered a _NET_WM_PING, the window manager's "are you responding".

#include "BenchSupport.h"
#include "base/Settings.h"
#include "library/SessionStore.h"
#include "platform/audio/SoundDaemon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double nowMs()
{
    return wallSeconds() * 1000;
}

double median(std::vector<double> v)
{
    return CoreShares::median(std::move(v));
}

double highest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// An X connection to the desk, with what the measures ask of it.
class Screen {
public:
    explicit Screen(const QByteArray& display)
    {
        connection_ = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("no X connection");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        clientList_ = atom("_NET_CLIENT_LIST");
        pid_ = atom("_NET_WM_PID");
        protocols_ = atom("WM_PROTOCOLS");
        ping_ = atom("_NET_WM_PING");
        // Answers to pings come to the root window as structure notices (Qt's choice of mask).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Screen() { xcb_disconnect(connection_); }

    xcb_atom_t atom(const char* name)
    {
        auto* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    bool hasOwner(const char* selection)
    {
        auto* reply =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom(selection)), nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        free(reply);
        return owned;
    }

    // The largest viewable window the window manager lists for this process; 0 when none is yet.
    xcb_window_t windowOf(qint64 processId)
    {
        std::vector<xcb_window_t> listed;
        if (auto* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 1024), nullptr)) {
            const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            listed.assign(w, w + xcb_get_property_value_length(reply) / 4);
            free(reply);
        }
        xcb_window_t best = 0;
        int bestArea = 0;
        for (xcb_window_t w : listed) {
            auto* p = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, w, pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                              *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(processId);
            free(p);
            if (!ours)
                continue;
            auto* a = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            const auto size = this->size(w);
            if (viewable && size.first * size.second > bestArea) {
                best = w;
                bestArea = size.first * size.second;
            }
        }
        return best;
    }

    // Any of nine small patches over the window shows something other than the black root.
    bool painted(xcb_window_t window)
    {
        const auto [width, height] = size(window);
        if (width < 16 || height < 16)
            return false;
        for (int row = 1; row <= 3; ++row) {
            for (int column = 1; column <= 3; ++column) {
                const auto x = int16_t(width * column / 4 - 2), y = int16_t(height * row / 4 - 2);
                auto* image = xcb_get_image_reply(
                    connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 4, 4, ~0u),
                    nullptr);
                if (!image)
                    continue;
                const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
                const int count = xcb_get_image_data_length(image) / 4;
                bool shown = false;
                for (int i = 0; i < count && !shown; ++i)
                    shown = (pixels[i] & 0xffffff) != 0;
                free(image);
                if (shown)
                    return true;
            }
        }
        return false;
    }

    // Sends a ping and waits for its answer; false when none came in time.
    bool ping(xcb_window_t window, int timeoutMs)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols_;
        event.data.data32[0] = ping_;
        event.data.data32[1] = ++stamp_;
        event.data.data32[2] = window;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                bool answered = false;
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                    answered = m->window == root_ && m->data.data32[0] == ping_ && m->data.data32[1] == stamp_;
                }
                free(e);
                if (answered)
                    return true;
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return false;
    }

private:
    std::pair<int, int> size(xcb_window_t window)
    {
        auto* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const std::pair<int, int> s = g ? std::pair<int, int>(g->width, g->height) : std::pair<int, int>(0, 0);
        free(g);
        return s;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t clientList_ = 0, pid_ = 0, protocols_ = 0, ping_ = 0;
    uint32_t stamp_ = 0;
};

// A helper program of the desk, ended by its own pid.
std::unique_ptr<QProcess> startHelper(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(program, arguments);
    if (!p->waitForStarted(10'000))
        throw std::runtime_error((u"cannot start "_s + program).toStdString());
    return p;
}

// The first line a helper writes on its standard output.
QByteArray firstLine(QProcess& p)
{
    QByteArray out;
    QDeadlineTimer deadline(20'000);
    while (!out.contains('\n') && !deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(int(deadline.remainingTime()));
        out += p.readAllStandardOutput();
    }
    return out.left(out.indexOf('\n')).trimmed();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20'000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The desktop both programs start on.
class Desk {
public:
    Desk()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // -br: a black root, which tells an unpainted window from a painted one.
        x_ = startHelper(u"Xvfb"_s,
                         {u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-br"_s, u"-screen"_s,
                          u"0"_s, u"1280x800x24"_s},
                         env);
        display_ = ':' + firstLine(*x_);
        if (display_.size() < 2)
            throw std::runtime_error("Xvfb gave no display number");
        env.insert(u"DISPLAY"_s, QString::fromLatin1(display_));
        bus_ = startHelper(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s}, env);
        busAddress_ = QString::fromUtf8(firstLine(*bus_));
        if (busAddress_.isEmpty())
            throw std::runtime_error("the session bus gave no address");
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress_);
        screen_ = std::make_unique<Screen>(display_);
        wm_ = startHelper(u"openbox"_s, {u"--sm-disable"_s}, env);
        if (!waitFor([this] { return screen_->hasOwner("WM_S0"); }))
            throw std::runtime_error("openbox did not take the screen");
        tray_ = startHelper(u"trayer"_s,
                            {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
                             u"--width"_s, u"120"_s, u"--height"_s, u"28"_s, u"--SetDockType"_s, u"true"_s,
                             u"--transparent"_s, u"false"_s},
                            env);
        if (!waitFor([this] { return screen_->hasOwner("_NET_SYSTEM_TRAY_S0"); }))
            throw std::runtime_error("trayer did not take the tray");
    }
    ~Desk()
    {
        for (QProcess* p : {tray_.get(), wm_.get(), bus_.get(), x_.get()}) {
            if (!p || p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5'000)) {
                p->kill();
                p->waitForFinished(5'000);
            }
        }
    }

    Screen& screen() { return *screen_; }

    // A program's environment in this desk and that home.
    QProcessEnvironment environment(const QString& home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"QT_QPA_PLATFORM"_s, u"WAYLAND_DISPLAY"_s, u"XDG_CURRENT_DESKTOP"_s,
                                    u"QT_QUICK_BACKEND"_s, u"QSG_RHI_BACKEND"_s})
            env.remove(name);
        env.insert(u"DISPLAY"_s, QString::fromLatin1(display_));
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress_);
        env.insert(u"PULSE_SERVER"_s, sound_.server());
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
        env.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
        return env;
    }

private:
    SoundDaemon sound_;
    std::unique_ptr<QProcess> x_, bus_, wm_, tray_;
    QByteArray display_;
    QString busAddress_;
    std::unique_ptr<Screen> screen_;
};

// A home whose guide and hints were already seen and whose sound check is short, with a library of `recordings`
// twenty-minute talks.
class Home {
public:
    explicit Home(int recordings)
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        QDir().mkpath(path() + u"/run"_s);
        QFile::setPermissions(path() + u"/run"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Settings settings(path() + u"/.config/Orlatch/settings.json"_s);
        settings.set(u"welcomed"_s, true);
        // Its one-time hints were seen too: a returning user's window.
        settings.set(u"spotlight.recordTips"_s, true);
        settings.set(u"spotlight.videoButton"_s, true);
        // The record page's sound check listens for three minutes by design; idle is after it.
        settings.set(u"KestSoundCheckSeconds"_s, 5);
        SessionStore store(path() + u"/.local/share/Orlatch/Sessions"_s);
        const QDateTime first = QDateTime::currentDateTime().addDays(-recordings);
        for (int i = 0; i < recordings; ++i) {
            SessionMeta meta = store.create(RecordingKind::online, u"en-US"_s, first.addSecs(qint64(i) * 86'000));
            meta.title = u"Weekly meeting %1"_s.arg(i + 1);
            meta.titleIsAutomatic = false;
            meta.state = SessionMeta::State::ready;
            meta.duration = 1200;
            if (i % 4 == 0)
                meta.series = u"Team %1"_s.arg(i % 20);
            store.save(meta);
            std::vector<TranscriptSegment> segments;
            for (int s = 0; s < 120; ++s)
                segments.push_back(
                    {s * 10.0, s * 10.0 + 9,
                     u"Item %1 of meeting %2: we went over the numbers and agreed on the next step."_s.arg(s).arg(i)});
            store.saveTranscript(segments, meta.id);
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// One run of a program until it is ended.
class Run {
public:
    Run(Desk& desk, const QString& program, const Home& home)
    {
        process_.setProcessEnvironment(desk.environment(home.path()));
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        const double t0 = nowMs();
        process_.start(program, {});
        if (!process_.waitForStarted(10'000))
            throw std::runtime_error((u"cannot start "_s + program).toStdString());
        QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            if (!window_) {
                window_ = desk.screen().windowOf(process_.processId());
                if (window_)
                    mappedMs = nowMs() - t0;
            } else if (paintedMs < 0) {
                if (desk.screen().painted(window_))
                    paintedMs = nowMs() - t0;
            } else if (desk.screen().ping(window_, 100)) {
                usableMs = nowMs() - t0;
                return;
            }
            if (paintedMs < 0)
                QThread::usleep(500);
        }
        std::fprintf(stderr, "no usable window: mapped after %.0f ms, painted after %.0f ms (-1: not)\n", mappedMs,
                     paintedMs);
        throw std::runtime_error((u"no usable window from "_s + program).toStdString());
    }
    ~Run()
    {
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(30'000)) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }

    qint64 pid() const { return process_.processId(); }

    double mappedMs = -1, paintedMs = -1, usableMs = -1;

private:
    QProcess process_;
    xcb_window_t window_ = 0;
};

QByteArray readProc(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A "Name:   value kB" line of a /proc status file.
double statusValue(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Each thread's context switches, voluntary and not, by thread id; with its name.
struct Threads {
    std::map<QString, std::pair<QString, double>> switches;

    static Threads of(qint64 pid)
    {
        Threads t;
        const QString base = u"/proc/%1/task"_s.arg(pid);
        for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArray status = readProc(base + u'/' + tid + u"/status"_s);
            const QString name = QString::fromUtf8(readProc(base + u'/' + tid + u"/comm"_s)).trimmed();
            t.switches[tid] = {name, statusValue(status, "voluntary_ctxt_switches") +
                                         statusValue(status, "nonvoluntary_ctxt_switches")};
        }
        return t;
    }
    // Switches since `before`, by thread name; threads that began meanwhile count from none.
    std::map<QString, double> since(const Threads& before) const
    {
        std::map<QString, double> out;
        for (const auto& [tid, entry] : switches) {
            const auto old = before.switches.find(tid);
            out[entry.first] += entry.second - (old == before.switches.end() ? 0 : old->second.second);
        }
        return out;
    }
};

// What a program does once its window is up and nobody touches it.
struct Idle {
    double rssMB = 0;
    double switches = 0;
    std::map<QString, double> byThread;
};

constexpr int settleSeconds = 10;
constexpr int idleSeconds = 10;

Idle measureIdle(qint64 pid)
{
    QThread::sleep(settleSeconds); // the start's deferred work ends first
    Idle idle;
    idle.rssMB = statusValue(readProc(u"/proc/%1/status"_s.arg(pid)), "VmRSS") / 1024;
    const Threads before = Threads::of(pid);
    QThread::sleep(idleSeconds);
    idle.byThread = Threads::of(pid).since(before);
    for (const auto& [name, n] : idle.byThread)
        idle.switches += n;
    return idle;
}

// ORLATCH_BENCH_APP names another build of the app to measure, an earlier one beside this.
QString appPath()
{
    return qEnvironmentVariable("ORLATCH_BENCH_APP", QString::fromUtf8(ORLATCH_APP_PATH));
}
QString anchorPath()
{
    return QString::fromUtf8(ORLATCH_ANCHOR_PATH);
}

constexpr int startRounds = 10;

void startToUsableWindow(benchmark::State& state, Desk& desk)
{
    const Home home(int(state.range(0)));
    std::vector<double> app, anchor, mapped, painted;
    for (auto _ : state) {
        // A first round of each, not counted: the files come into the page cache, the app writes what a first run
        // writes.
        {
            Run warm(desk, anchorPath(), home);
        }
        {
            Run warm(desk, appPath(), home);
        }
        for (int i = 0; i < startRounds; ++i) {
            {
                Run run(desk, anchorPath(), home);
                anchor.push_back(run.usableMs);
            }
            Run run(desk, appPath(), home);
            app.push_back(run.usableMs);
            mapped.push_back(run.mappedMs);
            painted.push_back(run.paintedMs);
        }
    }
    state.counters["app_ms_median"] = median(app);
    state.counters["app_ms_max"] = highest(app);
    state.counters["app_mapped_ms"] = median(mapped);
    state.counters["app_painted_ms"] = median(painted);
    state.counters["anchor_ms_median"] = median(anchor);
    state.counters["anchor_ms_max"] = highest(anchor);
    state.counters["times_the_anchor"] = median(app) / median(anchor);
    state.counters["load_average"] = loadAverage();
}

void idleMemoryAndWakeUps(benchmark::State& state, Desk& desk)
{
    const Home home(int(state.range(0)));
    Idle app, anchor;
    for (auto _ : state) {
        // A returning user's start, as the start's rounds are: a first start of each in this home,
        // not measured, fills the shader caches and writes what a first run writes.
        {
            Run warm(desk, anchorPath(), home);
        }
        {
            Run warm(desk, appPath(), home);
        }
        {
            Run run(desk, anchorPath(), home);
            anchor = measureIdle(run.pid());
        }
        Run run(desk, appPath(), home);
        app = measureIdle(run.pid());
    }
    state.counters["app_rss_mb"] = app.rssMB;
    state.counters["anchor_rss_mb"] = anchor.rssMB;
    state.counters["app_switches_10s"] = app.switches * 10 / idleSeconds;
    state.counters["anchor_switches_10s"] = anchor.switches * 10 / idleSeconds;
    state.counters["load_average"] = loadAverage();
    // Which threads woke, so that a figure above none says where to look.
    for (const auto& [name, n] : app.byThread)
        if (n > 0)
            std::fprintf(stderr, "  app thread %-16s %6.0f switches\n", name.toUtf8().constData(), n);
    for (const auto& [name, n] : anchor.byThread)
        if (n > 0)
            std::fprintf(stderr, "  anchor thread %-16s %6.0f switches\n", name.toUtf8().constData(), n);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::optional<Desk> desk;
    try {
        desk.emplace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no desk to start on: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_StartToUsableWindow", startToUsableWindow, std::ref(*desk))
        ->Arg(0)
        ->Arg(1000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_IdleMemoryAndWakeUps", idleMemoryAndWakeUps, std::ref(*desk))
        ->Arg(0)
        ->Arg(1000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
