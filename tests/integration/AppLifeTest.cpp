#include "AppHarness.h"

#include "ai/ModelSpec.h"
#include "platform/audio/SpeechSamples.h"
#include "support/ModelPeer.h"
#include "support/ScopedEnv.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>

#include "support/Testing.h"

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Ctrl+Alt+Super+R, M and P by default.
const HotKeyChord startKey{u"R"_s, true, true, false, true};
const QString startKeys = u"ctrl+alt+super+r"_s;
const QString markKeys = u"ctrl+alt+super+m"_s;
const QString pauseKeys = u"ctrl+alt+super+p"_s;

enum class Ending { sigterm, shutdown };

const char* endingName(Ending ending) { return ending == Ending::sigterm ? "SIGTERM" : "logind's shutdown"; }

class AppLifeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new Desktop; }
    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(desktop->problem().isEmpty()) << desktop->problem().toStdString(); }

    static void end(AppRun& app, Ending ending)
    {
        if (ending == Ending::sigterm)
            app.signal(SIGTERM);
        else
            desktop->logind->announceShutdown(true);
    }

    // The microphone alone, in the language the speech engine has.
    static QJsonObject recordingSetup() { return {{u"kind"_s, u"inPerson"_s}, {u"locale"_s, u"en-US"_s}}; }

    // Starts a recording with the start hot key; its id.
    static std::optional<QString> startRecording(AppRun& app)
    {
        if (!desktop->press(startKeys))
            return std::nullopt;
        if (!eventually([&] { return app.startedRecording().has_value(); }, 60'000))
            return std::nullopt;
        return app.startedRecording();
    }

    // The shutdown delay lock the app took after `before` earlier ones, once logind handed it out.
    static std::optional<LoginManager::Call> delayLock(size_t before)
    {
        const auto taken = [&] {
            const auto calls = desktop->logind->calls(u"shutdown"_s, u"delay"_s);
            return calls.size() > before && desktop->logind->isHeld(calls.back());
        };
        if (!eventually(taken))
            return std::nullopt;
        return desktop->logind->calls(u"shutdown"_s, u"delay"_s).back();
    }

    static bool played(AppRun& app, const QString& name, const QString& text)
    {
        const Speech speech = makeSpeech(app.home(), name, text);
        QProcess* player = desktop->sound->play(speech.wav, u"mic_feed"_s, u"speaker"_s);
        return eventually([&] { return player->state() == QProcess::NotRunning; }, 60'000)
               && player->exitStatus() == QProcess::NormalExit && player->exitCode() == 0;
    }

    static Desktop* desktop;
};

Desktop* AppLifeTest::desktop = nullptr;

// The app registers its three hot keys at launch: once its window is up, the
// start key is taken.
#define REQUIRE_HOT_KEYS() ASSERT_TRUE(desktop->isTaken(startKey)) << "the app holds no start hot key"

qsizetype markCount(const AppRun& app, const QString& id)
{
    return QJsonDocument::fromJson(readFile(app.recordingFolder(id) + u"/marks.json"_s)).array().size();
}

}  // namespace

TEST_F(AppLifeTest, ALaterStartHandsItsRequestToTheFirstAndEnds)
{
    AppRun app(*desktop);
    const QString id = u"2026-12-17_093000"_s;
    app.addRecording(id);
    ASSERT_TRUE(app.start());

    struct Case {
        QString argument;
        QByteArray logged;  // empty: ignored
    };
    const Case cases[] = {
        {u"orlatch://open/"_s + id + u"?t=90"_s, "opening 2026-12-17_093000 at 90 s"},
        {u"orlatch://open/2026-12-17_110000?t=5"_s, {}},  // no such recording
        {u"orlatch://play/"_s + id + u"?t=7"_s, {}},      // another host
        {u"https://open/"_s + id + u"?t=8"_s, {}},        // another scheme
        {u"ORLATCH://OPEN/"_s + id + u"?t=3"_s, {}},      // written in capitals
        {u"kest://open/"_s + id + u"?t=12"_s, "opening 2026-12-17_093000 at 12 s"},
        {{}, {}},  // nothing to hand over: the window comes to the front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(app.startAgain(c.argument.isEmpty() ? QStringList() : QStringList{c.argument}), 0);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(app.waitForLog(c.logged));
        }
    }
    // The first instance takes the requests one after another, so by the last
    // line the ignored ones before it were handled too.
    EXPECT_EQ(app.log().count("opening "), 2);
    EXPECT_EQ(app.log().count("launched: "), 1);
    EXPECT_EQ(app.process().state(), QProcess::Running);

    app.signal(SIGTERM);
    EXPECT_TRUE(app.endsCleanly());
}

TEST_F(AppLifeTest, TheSystemEndsAnIdleAppAndItsLeftoverServers)
{
    for (const Ending ending : {Ending::sigterm, Ending::shutdown}) {
        SCOPED_TRACE(endingName(ending));
        AppRun app(*desktop);

        // A local model server an earlier run left behind (any program under
        // that name), and a pid file whose id now belongs to another program.
        const QString program = app.home(u"bin/llama-server"_s);
        QDir().mkpath(app.home(u"bin"_s));
        ASSERT_TRUE(QFile::copy(u"/usr/bin/cat"_s, program));
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess leftover, other;
        leftover.start(program, {});
        other.start(u"cat"_s, {});
        ASSERT_TRUE(leftover.waitForStarted() && other.waitForStarted());
        const QString chatPid = ModelSpec::chat().pidFile();
        const QString searchPid = ModelSpec::embedding().pidFile();
        writeFile(chatPid, QByteArray::number(leftover.processId()));
        writeFile(searchPid, QByteArray::number(other.processId()) + '\n');

        const size_t locks = desktop->logind->calls().size();
        ASSERT_TRUE(app.start());
        end(app, ending);
        EXPECT_TRUE(app.endsCleanly());
        if (ending == Ending::shutdown) {
            EXPECT_TRUE(app.logHas("the system is shutting down"));
        }
        EXPECT_FALSE(app.logHas(" ERROR ")) << app.log().toStdString();
        EXPECT_EQ(desktop->logind->calls().size(), locks) << "nothing to save, nothing held back";

        EXPECT_TRUE(eventually([&] { return leftover.state() == QProcess::NotRunning; }));
        EXPECT_EQ(leftover.exitStatus(), QProcess::CrashExit);  // ended by SIGTERM
        EXPECT_EQ(other.state(), QProcess::Running);
        EXPECT_FALSE(QFileInfo::exists(chatPid));
        EXPECT_FALSE(QFileInfo::exists(searchPid));
        other.kill();
        other.waitForFinished();
    }
}

// The hot keys through the desktop: start, a mark, a pause while speech goes
// on, stop; the recording is saved with its mark and its pause.
TEST_F(AppLifeTest, HotKeysRecordMarkPauseAndStop)
{
    AppRun app(*desktop);
    app.writeSettings(recordingSetup());
    ASSERT_TRUE(app.start());
    REQUIRE_HOT_KEYS();
    const size_t locks = desktop->logind->calls(u"shutdown"_s, u"delay"_s).size();

    const auto id = startRecording(app);
    ASSERT_TRUE(id);
    EXPECT_EQ(app.meta(*id)[u"state"_s].toString(), u"recording"_s);
    const auto lock = delayLock(locks);
    ASSERT_TRUE(lock) << "a shutdown meanwhile would not wait for the recording";

    ASSERT_TRUE(played(app, u"before"_s, u"thank you all for coming today. let us begin"_s));
    ASSERT_TRUE(desktop->press(markKeys));
    EXPECT_TRUE(eventually([&] { return markCount(app, *id) == 1; }));

    ASSERT_TRUE(desktop->press(pauseKeys));
    ASSERT_TRUE(app.waitForLog("recording paused at"));
    ASSERT_TRUE(played(app, u"during"_s, u"purple elephants dance quietly under seven bright moons"_s));
    ASSERT_TRUE(desktop->press(pauseKeys));
    ASSERT_TRUE(app.waitForLog("recording resumed after"));
    ASSERT_TRUE(played(app, u"after"_s, u"the next meeting will be on monday morning"_s));

    ASSERT_TRUE(desktop->press(startKeys));
    ASSERT_TRUE(app.waitForLog("recording " + id->toUtf8() + " saved", 60'000));
    const QJsonObject meta = app.meta(*id);
    EXPECT_EQ(meta[u"state"_s].toString(), u"ready"_s);
    const QJsonArray pauses = meta[u"pauses"_s].toArray();
    ASSERT_EQ(pauses.size(), 1);
    EXPECT_GT(pauses[0][u"length"_s].toDouble(), 1.0);
    EXPECT_EQ(markCount(app, *id), 1);
    EXPECT_TRUE(QFileInfo(app.recordingFolder(*id) + u"/audio.m4a"_s).size() > 0);
    EXPECT_TRUE(eventually([&] { return !desktop->logind->isHeld(*lock); })) << "saved: nothing to hold back";

    app.signal(SIGTERM);
    EXPECT_TRUE(app.endsCleanly());
}

// SIGTERM and logind's shutdown during a recording: it is stopped and saved
// first; logind's wait ends only once the recording is "ready".
TEST_F(AppLifeTest, TheSessionEndingFinishesTheRecordingFirst)
{
    for (const Ending ending : {Ending::sigterm, Ending::shutdown}) {
        SCOPED_TRACE(endingName(ending));
        AppRun app(*desktop);
        app.writeSettings(recordingSetup());
        ASSERT_TRUE(app.start());
        REQUIRE_HOT_KEYS();
        const size_t locks = desktop->logind->calls(u"shutdown"_s, u"delay"_s).size();
        const auto id = startRecording(app);
        ASSERT_TRUE(id);
        const auto lock = delayLock(locks);
        ASSERT_TRUE(lock);

        // Words in the transcript: the recording is no accidental one to throw away.
        ASSERT_TRUE(played(app, u"words"_s, u"thank you all for coming today. let us begin"_s));
        ASSERT_TRUE(eventually([&] { return readFile(app.recordingFolder(*id) + u"/transcript.jsonl"_s).contains('\n'); }));

        end(app, ending);
        if (ending == Ending::shutdown) {
            ASSERT_TRUE(eventually([&] { return !desktop->logind->isHeld(*lock); }, 60'000));
            EXPECT_EQ(app.meta(*id)[u"state"_s].toString(), u"ready"_s) << "the lock went before the recording was saved";
        }
        EXPECT_TRUE(app.endsCleanly());
        EXPECT_EQ(app.meta(*id)[u"state"_s].toString(), u"ready"_s);
        EXPECT_TRUE(QFileInfo(app.recordingFolder(*id) + u"/audio.m4a"_s).size() > 0);
        EXPECT_TRUE(app.logHas("recording " + id->toUtf8() + " saved"));
    }
}

// "重新打开 Orlatch" in the guide's permission step while recording: the
// recording is stopped and saved through the normal quit, and only then does a
// new instance start; it holds the library and takes the next hand-over.
TEST_F(AppLifeTest, ARelaunchDuringARecordingFinishesItAndTheNewInstanceShowsIt)
{
    // A Wayland session's screen row offers the relaunch; the guide opens at that step.
    const ScopedEnv session("XDG_SESSION_TYPE", "wayland");
    AppRun app(*desktop);
    QJsonObject setup = recordingSetup();
    setup.insert(u"onboardStep"_s, 1);
    app.writeSettings(setup);
    ASSERT_TRUE(app.start());
    REQUIRE_HOT_KEYS();
    const auto id = startRecording(app);
    ASSERT_TRUE(id);
    ASSERT_TRUE(played(app, u"words"_s, u"thank you all for coming today. let us begin"_s));
    ASSERT_TRUE(eventually([&] { return readFile(app.recordingFolder(*id) + u"/transcript.jsonl"_s).contains('\n'); }));

    // By keyboard: the close button, the screen switch (asks for the fix), the relaunch button.
    ASSERT_TRUE(desktop->x.xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"Orlatch"_s,
                                    u"windowfocus"_s, u"--sync"_s}));
    for (const QString& key : {u"Tab"_s, u"Tab"_s, u"space"_s, u"Tab"_s, u"space"_s})
        ASSERT_TRUE(desktop->press(key));
    ASSERT_TRUE(app.waitForLog("recording " + id->toUtf8() + " saved", 60'000));
    EXPECT_TRUE(app.endsCleanly());
    EXPECT_EQ(app.meta(*id)[u"state"_s].toString(), u"ready"_s);
    ASSERT_TRUE(app.waitForLog("relaunch: the new instance runs as process "));
    const QByteArray log = app.log();
    const qsizetype at = log.indexOf("runs as process ") + qsizetype(qstrlen("runs as process "));
    const qint64 pid = log.mid(at, log.indexOf('\n', at) - at).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    const auto endNew = qScopeGuard([pid] { ::kill(pid_t(pid), SIGTERM); });

    ASSERT_TRUE(eventually([&] { return app.log().count("launched: ") == 2; }, 60'000)) << "the new instance is up";
    EXPECT_EQ(app.startAgain({u"orlatch://open/"_s + *id + u"?t=2"_s}), 0) << "handed to the new instance";
    EXPECT_TRUE(app.waitForLog("opening " + id->toUtf8() + " at 2 s"));
    EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "the new instance runs on";
}

// Over a minute long, so neither thrown away nor waiting to be kept: after the
// stop hot key the chain separates the speakers and then writes the summary
// through the model the user connected, each step as a job of its own.
TEST_F(AppLifeTest, AfterARecordingTheChainRunsItsStepsInOrder)
{
    const QString summary = u"# Opening of the meeting\n\n- [00:00] Everyone is welcomed and the meeting begins.\n"_s;
    ModelPeer model([&](const ModelExchange&) { return ModelAnswer::of(summary); });
    const ProviderProfile profile = model.profile(ProviderProfile::Kind::openAICompatible);

    AppRun app(*desktop);
    QJsonObject settings = recordingSetup();
    settings.insert(u"findSpeakers"_s, true);
    settings.insert(u"autoSummarize"_s, true);
    settings.insert(u"autoClean"_s, false);
    settings.insert(u"providerProfiles"_s, QJsonArray{profile.toJson()});
    settings.insert(u"activeProviderID"_s, ProviderProfile::idText(profile.id));
    app.writeSettings(settings);
    ASSERT_TRUE(app.start());
    REQUIRE_HOT_KEYS();

    const auto id = startRecording(app);
    ASSERT_TRUE(id);
    ASSERT_TRUE(played(app, u"words"_s, u"thank you all for coming today. let us begin"_s));
    // 16,000 two-byte samples a second: past a minute of sound.
    const QString raw = app.recordingFolder(*id) + u"/audio.pcm"_s;
    ASSERT_TRUE(eventually([&] { return QFileInfo(raw).size() >= 61 * 32'000; }, 120'000));
    ASSERT_TRUE(desktop->press(startKeys));
    const QByteArray job = "job " + id->toUtf8() + " in ";
    ASSERT_TRUE(app.waitForLog("recording " + id->toUtf8() + " saved", 60'000));
    ASSERT_TRUE(app.waitForLog(job + "jobs ended", 60'000));

    // The job maps in the log: each step's entry came and went before the next one's.
    const QByteArray log = app.log();
    qsizetype at = log.indexOf("recording " + id->toUtf8() + " saved");
    for (const QByteArray& step : {job + "speakerJobs started", job + "speakerJobs ended", job + "jobs started",
                                   job + "jobs ended"}) {
        at = log.indexOf(step, at);
        ASSERT_GE(at, 0) << step.constData() << " is missing or out of order";
    }
    EXPECT_EQ(log.count(job), 4) << "the live text needed no transcription";

    // The summary came from the model, with the words heard in its prompt.
    ASSERT_FALSE(model.exchanges().empty());
    const QByteArray firstLine = readFile(app.recordingFolder(*id) + u"/transcript.jsonl"_s).split('\n').first();
    const QString heard = QJsonDocument::fromJson(firstLine).object()[u"text"_s].toString();
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_TRUE(model.exchanges().back().user.contains(heard)) << model.exchanges().back().user.toStdString();
    EXPECT_TRUE(readFile(app.recordingFolder(*id) + u"/summary.md"_s).contains("Everyone is welcomed"));
    const QJsonObject meta = app.meta(*id);
    EXPECT_EQ(meta[u"state"_s].toString(), u"ready"_s);
    EXPECT_EQ(meta[u"summaryModel"_s].toString(), profile.model);
    EXPECT_EQ(meta[u"title"_s].toString(), u"Opening of the meeting"_s);
    EXPECT_FALSE(meta.contains(u"awaitingKeep"_s));

    app.signal(SIGTERM);
    EXPECT_TRUE(app.endsCleanly());
}
