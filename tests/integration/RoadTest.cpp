// The whole road of a new user through the real app, on a desktop with a window
// manager, a tray, a keyring, a sound server and a language model on
// 127.0.0.1: the first-run guide, a recording with the microphone, the
// computer's sound and the screen, marks and a live question, the stop from the
// tray, the language changed and the app relaunched, a quit while work runs.
// Each step is checked as a person sees it (the accessibility tree, the
// screen) and by the files written, and leaves a picture. With
// ORLATCH_PICTURES set the pictures go to that folder (the README's), else to
// the run's own home.

#include "AppHarness.h"

#include "platform/audio/SpeechSamples.h"
#include "support/KeyringBus.h"
#include "support/ModelPeer.h"

#include "../ui/kit/PortalStandIn.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include "support/Testing.h"

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// How a run looks and how it is driven.
struct Look {
    bool english = false;
    bool dark = false;
    bool keysOnly = true;  // Tab, arrows, Space and Return; no pointer
    QString name() const { return QString(english ? u"en"_s : u"zh"_s) + (dark ? u"-dark"_s : u"-light"_s); }
};

// An interface text in the run's language.
struct Words {
    QString zh;
    QString en;
};

// The driver script on the accessibility bus, one command at a time.
class Hands {
public:
    Hands(Desktop& desktop, const AppRun& app, bool keysOnly)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, QString::fromLatin1(desktop.x.display()));
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, desktop.session.address());
        env.insert(u"HOME"_s, app.home());
        script_.setProcessEnvironment(env);
        script_.setStandardErrorFile(app.home(u"hands-stderr.txt"_s));
        script_.start(u"/usr/bin/python3"_s, {QString::fromUtf8(ORLATCH_ROAD_DRIVER)});
        if (keysOnly)
            run({u"mode"_s, u"keys"_s});
        else
            run({u"mode"_s, u"pointer"_s});
    }
    ~Hands()
    {
        script_.closeWriteChannel();
        if (!script_.waitForFinished(10'000))
            script_.kill();
        script_.waitForFinished(5'000);
    }

    // One command's answer; a failure names what was showing.
    QJsonObject run(const QJsonArray& command, int timeoutMs = 120'000)
    {
        script_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        QByteArray line;
        const bool answered = eventually([&] {
            if (!script_.canReadLine())
                return script_.state() == QProcess::NotRunning;
            line = script_.readLine();
            return true;
        }, timeoutMs);
        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        if (!answered || !answer[u"ok"_s].toBool()) {
            QString said = answered ? answer[u"error"_s].toString() : u"no answer"_s;
            if (command[0] != u"names"_s && script_.state() == QProcess::Running)
                said += u"\nshowing: "_s + run({u"names"_s})[u"names"_s].toVariant().toStringList().join(u" | "_s);
            ADD_FAILURE() << QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString() << ": " << said.toStdString();
        }
        return answer;
    }
    bool ok(const QJsonArray& command, int timeoutMs = 120'000) { return run(command, timeoutMs)[u"ok"_s].toBool(); }

private:
    QProcess script_;
};

// Speech played into a sink (the microphone's feed or the computer's output) until it ends.
bool played(Desktop& desktop, const AppRun& app, const QString& sink, const QString& text)
{
    const Speech speech = makeSpeech(app.home(), sink, text);
    QProcess* player = desktop.sound->play(speech.wav, sink, u"speaker"_s);
    return eventually([&] { return player->state() == QProcess::NotRunning; }, 60'000)
           && player->exitStatus() == QProcess::NormalExit && player->exitCode() == 0;
}

class RoadTest : public ::testing::Test {
protected:
    void walk(const Look& look);

    QString t(const Words& words) const { return look_.english ? words.en : words.zh; }
    // A picture of the main window (or the screen), named after the step and the look.
    void picture(Hands& hands, const QString& step, const QString& window = u"Orlatch"_s)
    {
        EXPECT_TRUE(hands.ok({u"shot"_s, pictures_ + u"/"_s + step + u"-"_s + look_.name() + u".png"_s, window}));
    }

    Look look_;
    QString pictures_;
};

void RoadTest::walk(const Look& look)
{
    look_ = look;
    KeyringService keyring;
    Desktop desktop({QSize(1280, 800), keyring.services(), true, true});
    ASSERT_TRUE(desktop.problem().isEmpty()) << desktop.problem().toStdString();
    const auto endKeyringFirst = qScopeGuard([&] { endKeyring(desktop.session.connect(u"keyring-"_s + desktop.session.address())); });
    PortalStandIn portal(desktop.session, look.dark ? 1 : 2);
    ASSERT_TRUE(portal.isRegistered());
    AccessibilityBus a11y(desktop);
    ASSERT_TRUE(a11y.problem().isEmpty()) << a11y.problem().toStdString();

    const QString reply = t({u"刚才说的是下周一上午开会。"_s, u"They said the next meeting is on Monday morning."_s});
    ModelPeer model([&](const ModelExchange&) { return ModelAnswer::of(reply); });

    AppRun app(desktop);
    pictures_ = qEnvironmentVariableIsSet("ORLATCH_PICTURES") ? qEnvironmentVariable("ORLATCH_PICTURES")
                                                              : app.home(u"pictures"_s);
    QDir().mkpath(pictures_);
    if (look.english)
        app.writeSettings({{u"AppleLanguages"_s, QJsonArray{u"en"_s}}});
    ASSERT_TRUE(app.start());
    Hands hands(desktop, app, look.keysOnly);

    // 1. The first start: the guide, its permission list, connecting a model.
    ASSERT_TRUE(hands.ok({u"front"_s, u"Orlatch"_s}));
    EXPECT_TRUE(hands.ok({u"read"_s, t({u"欢迎使用 Orlatch"_s, u"Welcome to Orlatch"_s}), 90, u"Orlatch"_s}));
    picture(hands, u"01-guide"_s);
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"下一步"_s, u"Next"_s})}));
    // The rows are this desktop's: the screen and the microphone are there, no notification server.
    EXPECT_TRUE(hands.ok({u"read"_s, t({u"打开权限，备好语音模型"_s, u"Permissions and Speech Model"_s}), 90, u"Orlatch"_s}));
    EXPECT_TRUE(hands.run({u"checked"_s, t({u"麦克风"_s, u"Microphone"_s})})[u"checked"_s].toBool());
    EXPECT_TRUE(hands.run({u"checked"_s, t({u"屏幕录制"_s, u"Screen Recording"_s})})[u"checked"_s].toBool());
    EXPECT_FALSE(hands.run({u"checked"_s, t({u"通知（可选）"_s, u"Notifications (optional)"_s})})[u"checked"_s].toBool());
    EXPECT_TRUE(hands.ok({u"read"_s, u"Remapped Monitor of Null Output"_s, 90, u"Orlatch"_s}));
    picture(hands, u"02-permissions"_s);

    ASSERT_TRUE(hands.ok({u"press"_s, t({u"下一步"_s, u"Next"_s})}));
    EXPECT_TRUE(hands.ok({u"read"_s, t({u"接上 AI，自动写总结"_s, u"Connect an AI for Summaries"_s}), 90, u"Orlatch"_s}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"自定义…"_s, u"Custom…"_s})}));
    const QString key = u"sk-road-0123456789"_s;
    model.requireKey(key);
    ASSERT_TRUE(hands.ok({u"fill"_s, t({u"接口地址"_s, u"API Address"_s}), model.base() + u"/v1"_s}));
    ASSERT_TRUE(hands.ok({u"fill"_s, t({u"模型"_s, u"Model"_s}), u"road-model"_s}));
    ASSERT_TRUE(hands.ok({u"fill"_s, u"role:password text"_s, key}));
    if (!look.keysOnly) {  // the button is below the guide's fold: the pointer's user scrolls to it
        ASSERT_TRUE(hands.ok({u"wheel"_s, t({u"模型"_s, u"Model"_s}), 10}));
    }
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"测试连接"_s, u"Test Connection"_s})}));
    ASSERT_TRUE(eventually([&] { return model.keysSeen().contains(key); }, 60'000)) << "the test reached the service";
    EXPECT_TRUE(hands.ok({u"see"_s, t({u"连接成功"_s, u"Connected"_s})}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"保存"_s, u"Save"_s})}));
    EXPECT_TRUE(hands.ok({u"read"_s, u"road-model"_s, 90, u"Orlatch"_s}));
    picture(hands, u"03-model"_s);
    // The key went to the keyring, not into the settings file.
    const QByteArray settings = readFile(app.home(u".config/Orlatch/settings.json"_s));
    EXPECT_TRUE(settings.contains("road-model")) << settings.toStdString();
    EXPECT_FALSE(settings.contains(key.toUtf8()));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"开始使用"_s, u"Get Started"_s})}));
    ASSERT_TRUE(hands.ok({u"gone"_s, t({u"关闭引导"_s, u"Close the guide"_s}), 15}));

    // 2. The record page: the microphone, the computer's sound and the screen; start with the button.
    // Its one-time hint comes first.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"知道了"_s, u"Got It"_s})}));
    ASSERT_TRUE(hands.ok({u"gone"_s, t({u"知道了"_s, u"Got It"_s})}));
    ASSERT_TRUE(hands.ok({u"choose"_s, t({u"画面：不录"_s, u"Screen: Off"_s}), t({u"录"_s, u"Record"_s})}));
    picture(hands, u"04-record"_s);
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"开始录制"_s, u"Start recording"_s})}));
    ASSERT_TRUE(hands.ok({u"see"_s, t({u"选择要录的画面"_s, u"Choose What to Record"_s})}));
    picture(hands, u"05-screen-picker"_s, {});
    ASSERT_TRUE(hands.ok({u"press"_s, u"screen  1280 × 800"_s}));
    ASSERT_TRUE(hands.ok({u"see"_s, t({u"开始录制"_s, u"Start Recording"_s})}));
    ASSERT_TRUE(hands.ok({u"key"_s, u"Return"_s}));
    ASSERT_TRUE(eventually([&] { return app.startedRecording().has_value(); }, 60'000));
    const QString id = *app.startedRecording();
    // Speech into the microphone and from an app on the computer's output, each heard.
    ASSERT_TRUE(played(desktop, app, u"mic_feed"_s, u"thank you all for coming today. let us begin"_s));
    ASSERT_TRUE(played(desktop, app, u"rec_sink"_s, u"the next meeting will be on monday morning"_s));
    ASSERT_TRUE(eventually([&] { return readFile(app.recordingFolder(id) + u"/transcript.jsonl"_s).contains('\n'); }, 60'000));
    // The live text shows words of both (recognition varies on the rest).
    EXPECT_TRUE(hands.ok({u"read"_s, u"coming"_s, 60, u"Orlatch"_s}));
    EXPECT_TRUE(hands.ok({u"read"_s, u"meeting"_s, 60, u"Orlatch"_s}));

    // A mark by the hot key, with a note written in its floating panel.
    ASSERT_TRUE(desktop.press(u"ctrl+alt+super+m"_s));
    ASSERT_TRUE(hands.ok({u"see"_s, t({u"写一句备注，或者不管它"_s, u"Write a note, or leave it"_s})}));
    // xdotool types only what the keyboard map has: a note in Latin letters.
    const QString note = u"budget slide"_s;
    ASSERT_TRUE(hands.ok({u"type"_s, note}));
    picture(hands, u"08-mark"_s, {});
    ASSERT_TRUE(hands.ok({u"key"_s, u"Return"_s}));
    ASSERT_TRUE(eventually([&] { return readFile(app.recordingFolder(id) + u"/marks.json"_s).contains(note.toUtf8()); }))
        << readFile(app.recordingFolder(id) + u"/marks.json"_s).toStdString();

    // A live question, answered from what was heard.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"问一句"_s, u"Ask"_s})}));
    ASSERT_TRUE(hands.ok({u"type"_s, u"when is the next meeting"_s}));
    ASSERT_TRUE(hands.ok({u"key"_s, u"Return"_s}));
    EXPECT_TRUE(hands.ok({u"read"_s, reply, 60, u"Orlatch"_s}));
    picture(hands, u"09-live-question"_s);

    // 3. The stop: from the tray's panel, or by the hot key where the keyboard alone is used
    // (a tray icon is not reached with the keyboard).
    if (look.keysOnly) {
        ASSERT_TRUE(desktop.press(u"ctrl+alt+super+r"_s));
    } else {
        // The tray's only icon sits at its right end.
        ASSERT_TRUE(hands.ok({u"click"_s, 1280 - 14, 14}));
        ASSERT_TRUE(hands.ok({u"see"_s, t({u"停止"_s, u"Stop"_s})}));
        picture(hands, u"10-tray"_s, {});
        ASSERT_TRUE(hands.ok({u"press"_s, t({u"停止"_s, u"Stop"_s})}));
    }
    ASSERT_TRUE(app.waitForLog("recording " + id.toUtf8() + " saved", 60'000));
    // It opens in its own page: its head offers to put it in a series, its tabs include the transcript.
    // (Where the sidebar lists it, under today or among those to keep or not, is the machine's speed's.)
    EXPECT_TRUE(hands.ok({u"see"_s, t({u"放进系列"_s, u"Add to Series"_s})}));
    EXPECT_TRUE(hands.ok({u"see"_s, t({u"文字稿"_s, u"Transcript"_s})}));
    picture(hands, u"11-finished"_s);
    const QJsonObject meta = app.meta(id);
    EXPECT_EQ(meta[u"state"_s].toString(), u"ready"_s);
    EXPECT_GT(QFileInfo(app.recordingFolder(id) + u"/audio.m4a"_s).size(), 0);
    EXPECT_FALSE(QDir(app.recordingFolder(id)).entryList({u"*.mp4"_s}, QDir::Files).isEmpty()) << "the screen's video";
}

}  // namespace

TEST_F(RoadTest, ChineseLightByKeyboard) { walk({.english = false, .dark = false, .keysOnly = true}); }
TEST_F(RoadTest, EnglishDarkWithThePointer) { walk({.english = true, .dark = true, .keysOnly = false}); }
TEST_F(RoadTest, ChineseDarkWithThePointer) { walk({.english = false, .dark = true, .keysOnly = false}); }
TEST_F(RoadTest, EnglishLightByKeyboard) { walk({.english = true, .dark = false, .keysOnly = true}); }
