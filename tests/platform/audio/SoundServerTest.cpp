/*
 * Checks SoundServer against a real PulseAudio server: its lists, change events, reconnecting, and
 * asking without blocking. The fixture builds a SoundDaemon for each of its tests, and that
 * daemon's constructor sets PULSE_SERVER, which is how SoundServer::shared() comes to talk to it.
 * Several tests call info() first so that the connection stands before they watch, ask or break
 * something. Results that arrive in callbacks are handed to the test thread through Events and
 * Asked, each with a mutex and a condition variable.
 */
#include "platform/audio/SoundServer.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include "support/Need.h"
#include "support/Testing.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Events arrive on the capture thread; the test waits for them here.
class Events {
public:
    // The callback keeps a bare pointer to this object, so unwatch() must be called before the
    // Events goes out of scope.
    SoundServer::Watcher watcher()
    {
        return [this](SoundServer::Change change, quint32, bool) {
            std::lock_guard lock(mutex_);
            seen_.push_back(change);
            wake_.notify_all();
        };
    }
    // Looks through everything seen so far, so a change that came before the call counts too.
    // Nothing is taken out: waiting again for the same change returns at once.
    bool waitFor(SoundServer::Change change, int milliseconds = 10000)
    {
        std::unique_lock lock(mutex_);
        return wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return std::find(seen_.begin(), seen_.end(), change) != seen_.end(); });
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<SoundServer::Change> seen_;
};

// Returns a pointer into the list, valid only as long as that list is, or null when no device has
// the name.
const SoundDevice* named(const std::vector<SoundDevice>& list, const QString& name)
{
    for (const SoundDevice& d : list) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

}  // namespace

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the daemon is built, because its constructor throws when the programs
        // cannot be started.
        ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
        daemon = std::make_unique<SoundDaemon>();
    }
    // A pointer, so that a test can end the server midway and start another.
    std::unique_ptr<SoundDaemon> daemon;
};

TEST_F(SoundServerTest, ListsTheDevicesAndTheDefaults)
{
    SoundServer& server = SoundServer::shared();
    const SoundServerInfo info = server.info();
    EXPECT_EQ(info.defaultSink, u"rec_sink"_s);
    EXPECT_EQ(info.defaultSource, u"virt_mic"_s);
    // The daemon's command line sets no rate, so this is PulseAudio's own default.
    EXPECT_EQ(info.rate, 44100);

    const auto sources = server.sources();
    ASSERT_TRUE(named(sources, u"virt_mic"_s));
    // Its master is a monitor, but the remapped source must be listed as an ordinary one, as a
    // microphone is.
    EXPECT_FALSE(named(sources, u"virt_mic"_s)->isMonitor);
    ASSERT_TRUE(named(sources, u"rec_sink.monitor"_s));
    EXPECT_TRUE(named(sources, u"rec_sink.monitor"_s)->isMonitor);
    EXPECT_EQ(named(sources, u"virt_mic"_s)->channels, 2);

    const auto sinks = server.sinks();
    ASSERT_TRUE(named(sinks, u"rec_sink"_s));
    EXPECT_EQ(named(sinks, u"rec_sink"_s)->monitorSource, u"rec_sink.monitor"_s);

    ASSERT_TRUE(server.source(u"virt_mic"_s));
    EXPECT_FALSE(server.source(u"no_such_source"_s));
    EXPECT_TRUE(server.sink(u"mic_feed"_s));
    EXPECT_FALSE(server.sink(u"no_such_sink"_s));
}

TEST_F(SoundServerTest, ListsWhoPlaysWithTheirProcesses)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    QTemporaryDir dir;
    const Speech speech = makeSpeech(dir.path(), u"hello"_s, u"Hello there, this is a longer sentence to play."_s);
    SoundServer& server = SoundServer::shared();
    // Counted before the player starts, so only the streams of the daemon's constructor are in it:
    // one for each of its two sinks.
    const size_t keepalives = server.sinkInputs().size();
    QProcess* player = daemon->play(speech.wav, u"rec_sink"_s, u"appA"_s);

    std::vector<SoundStream> playing;
    // play() returns once the process runs, which may be before its stream is known to the server,
    // so the list is asked again every 10 ms for up to 30 s. Filtering by process id leaves the
    // keepalives out.
    for (const QDeadlineTimer deadline(30'000); playing.empty() && !deadline.hasExpired();) {
        playing = server.sinkInputs();
        std::erase_if(playing, [&](const SoundStream& s) { return s.pid != player->processId(); });
        if (playing.empty())
            QThread::msleep(10);
    }
    EXPECT_EQ(keepalives, 2u);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].pid, player->processId());
    EXPECT_EQ(playing[0].binary, u"pacat"_s);  // paplay is pacat under another name
    EXPECT_FALSE(playing[0].corked);
    EXPECT_EQ(playing[0].device, server.sink(u"rec_sink"_s)->index);
}

TEST_F(SoundServerTest, AnnouncesDeviceChanges)
{
    SoundServer& server = SoundServer::shared();
    server.info();
    Events events;
    const int id = server.watch(events.watcher());
    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=headset"_s}));
    EXPECT_TRUE(events.waitFor(SoundServer::Change::devices));
    server.unwatch(id);
}

TEST_F(SoundServerTest, ComesBackWhenTheServerRestarts)
{
    SoundServer& server = SoundServer::shared();
    server.info();
    Events events;
    const int id = server.watch(events.watcher());
    daemon.reset();  // the server goes away
    EXPECT_THROW(server.info(), SoundServerError);
    // The new daemon has another temporary folder and so another socket; coming back therefore
    // means connecting to the new PULSE_SERVER, not to the old address.
    daemon = std::make_unique<SoundDaemon>();  // and another one comes up
    EXPECT_TRUE(events.waitFor(SoundServer::Change::reconnected));
    EXPECT_EQ(server.info().defaultSink, u"rec_sink"_s);
    server.unwatch(id);
}

// Uses no fixture, so it needs no PulseAudio programs installed. The address names a socket in a
// fresh, empty folder, where nothing can listen.
TEST(SoundServerWithoutServer, FailsToConnect)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("PULSE_SERVER");
    setenv("PULSE_SERVER", ("unix:" + QFile::encodeName(dir.path()) + "/none").constData(), 1);
    try {
        SoundServer::shared().info();
        // Unlike FAIL(), this does not return from the test, so PULSE_SERVER is still restored
        // below.
        ADD_FAILURE() << "connected to nothing";
    } catch (const SoundServerError& e) {
        EXPECT_EQ(e.step(), SoundServerError::Step::connect);
        EXPECT_GT(e.code(), 0);
        EXPECT_FALSE(e.reason().isEmpty());
    }
    if (old.isEmpty())
        unsetenv("PULSE_SERVER");
    else
        setenv("PULSE_SERVER", old.constData(), 1);
}

namespace {

// askStreams from the loop thread: whether the call came back before the answer, and the answer.
// Waited for until both the call and the answer are back, so that neither touches it once it is gone.
struct Asked {
    // Guards the three fields below, which are written from the callbacks and read by the test
    // thread.
    std::mutex mutex;
    std::condition_variable wake;
    bool returned = false;
    bool answeredBeforeReturning = false;
    // Two layers: the outer one is empty until the callback has run, the inner one is empty when
    // the callback reported that there is no answer.
    std::optional<std::optional<SoundServer::Streams>> answer;

    // The posted function calls askStreams and only then marks the return, so a callback run from
    // inside askStreams finds `returned` still false and is recorded as too early.
    void ask(SoundServer& server)
    {
        server.post([this, &server] {
            server.askStreams([this](std::optional<SoundServer::Streams> streams) {
                std::lock_guard lock(mutex);
                answeredBeforeReturning = !returned;
                answer = std::move(streams);
                wake.notify_all();
            });
            // Locked only after askStreams has returned: the callback takes the same mutex, and a
            // call from inside would otherwise block for ever. Notifying under the lock keeps the
            // waiter from returning, and destroying the condition variable, before notify_all() is
            // done.
            std::lock_guard lock(mutex);
            returned = true;
            wake.notify_all();
        });
    }
    // Tells only that askStreams came back, with or without an answer; the test uses it to kill
    // the server after the questions are out.
    bool waitForReturn(int milliseconds = 30'000)
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return returned; });
    }
    bool waitForAnswer(int milliseconds = 30'000)
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [&] { return returned && answer.has_value(); });
    }
};

}  // namespace

// The loop is never held while the server answers: the lists come later, all three together.
TEST_F(SoundServerTest, AsksWhatPlaysWithoutWaiting)
{
    SoundServer& server = SoundServer::shared();
    server.info();  // connected
    Asked asked;
    asked.ask(server);
    ASSERT_TRUE(asked.waitForAnswer());
    // The answer must not come from inside the call, even though the server is up and quick to
    // reply.
    EXPECT_FALSE(asked.answeredBeforeReturning);
    ASSERT_TRUE(*asked.answer);
    const SoundServer::Streams& now = **asked.answer;
    // Nothing starts or stops playing in between, so the blocking call must count the same
    // streams.
    EXPECT_EQ(now.sinkInputs.size(), server.sinkInputs().size());  // the two keepalives
    EXPECT_NE(named(now.sinks, u"rec_sink"_s), nullptr);
    EXPECT_NE(named(now.sinks, u"mic_feed"_s), nullptr);
    EXPECT_EQ(now.sourceOutputs.size(), server.sourceOutputs().size());
}

// A server that goes at any moment of an ask gives no answer, and says so later than the ask
// returns, as an answer does: the asker's state after the ask is still its own.
TEST_F(SoundServerTest, AServerThatGoesWhileAskedGivesNoAnswer)
{
    enum class Goes { beforeTheAsk, asItIsAsked, afterTheQuestionsAreOut };
    for (const Goes goes : {Goes::beforeTheAsk, Goes::asItIsAsked, Goes::afterTheQuestionsAreOut}) {
        SCOPED_TRACE(::testing::Message() << "moment " << int(goes));
        // The first turn uses the daemon from SetUp(); each turn ends by destroying its own, so
        // later turns start a new one.
        if (!daemon)
            daemon = std::make_unique<SoundDaemon>();
        SoundServer& server = SoundServer::shared();
        // Connects to this turn's server, so that the break happens on a standing connection.
        server.info();
        const auto pid = pid_t(daemon->pid());
        // Stopped, it takes the questions and answers none; killed, its connection breaks.
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        Asked asked;
        if (goes == Goes::beforeTheAsk) {
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
            EXPECT_THROW(server.info(), SoundServerError);  // the connection is known gone
            asked.ask(server);
        } else {
            // For asItIsAsked nothing is waited for here, so the kill below races with the posted
            // call and may land before, during or after it. The expectations hold for each
            // outcome.
            asked.ask(server);
            if (goes == Goes::afterTheQuestionsAreOut) {
                ASSERT_TRUE(asked.waitForReturn());
            }
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
        }
        ::kill(pid, SIGCONT);
        // An answer has to be reported even though the server is dead; what must be empty is the
        // inner optional.
        ASSERT_TRUE(asked.waitForAnswer());
        EXPECT_FALSE(*asked.answer);
        EXPECT_FALSE(asked.answeredBeforeReturning);
        daemon.reset();
    }
}
