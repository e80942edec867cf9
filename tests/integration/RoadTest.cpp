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

#include "library/TranscriptParagraph.h"
#include "platform/audio/SpeechSamples.h"
#include "support/KeyringBus.h"
#include "support/ModelPeer.h"

#include "../exchange/SharePeer.h"
#include "../ui/kit/PortalStandIn.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>

#include "support/Testing.h"

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How a run looks and how it is driven.
struct Look {
    bool english = false;
    bool dark = false;
    bool keysOnly = true;  // Tab, arrows, Space and Return; no pointer
    bool whole = true;     // the road past the first recording: its page, the report, asking, relaunching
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

    // One command's answer; a failure names what was showing. The script keeps its own
    // deadlines (a read of the screen may take long on a busy machine); an answer that
    // comes after this gave up is passed over, so later answers stay with their commands.
    QJsonObject run(const QJsonArray& command, int timeoutMs = 300'000)
    {
        script_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        QByteArray line;
        const bool answered = eventually([&] {
            while (script_.canReadLine()) {
                line = script_.readLine();
                if (late_ == 0)
                    return true;
                --late_;
            }
            return script_.state() == QProcess::NotRunning;
        }, timeoutMs);
        if (!answered)
            ++late_;
        const QJsonObject answer = answered ? QJsonDocument::fromJson(line).object() : QJsonObject{};
        if (!answered || !answer[u"ok"_s].toBool()) {
            QString said = answered ? answer[u"error"_s].toString() : u"no answer"_s;
            if (command[0] != u"names"_s && script_.state() == QProcess::Running)
                said += u"\nshowing: "_s + run({u"names"_s})[u"names"_s].toVariant().toStringList().join(u" | "_s);
            ADD_FAILURE() << QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString() << ": " << said.toStdString();
        }
        return answer;
    }
    bool ok(const QJsonArray& command, int timeoutMs = 300'000) { return run(command, timeoutMs)[u"ok"_s].toBool(); }

private:
    QProcess script_;
    int late_ = 0;  // answers still to come for commands given up on
};

// Speech played into a sink (the microphone's feed or the computer's output) until it ends.
bool played(Desktop& desktop, const AppRun& app, const QString& sink, const QString& text)
{
    const Speech speech = makeSpeech(app.home(), sink, text);
    QProcess* player = desktop.sound->play(speech.wav, sink, u"speaker"_s);
    return eventually([&] { return player->state() == QProcess::NotRunning; }, 60'000)
           && player->exitStatus() == QProcess::NormalExit && player->exitCode() == 0;
}

// Speech in another synthesiser's voice (flite's), so that two speakers are told apart; the pause
// before it, longer than the one that ends a paragraph, makes it a paragraph of its own.
bool playedByAnother(Desktop& desktop, const AppRun& app, const QString& sink, const QString& text, double pauseBefore)
{
    const QString spoken = app.home(sink + u"-flite.wav"_s);
    const QString wav = app.home(sink + u"-paused.wav"_s);
    if (QProcess::execute(u"flite"_s, {u"-voice"_s, u"kal16"_s, u"-t"_s, text, u"-o"_s, spoken}) != 0
        || QProcess::execute(u"sox"_s, {u"-D"_s, spoken, u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, wav,
                                         u"pad"_s, QString::number(pauseBefore), u"0.2"_s}) != 0)
        return false;
    QProcess* player = desktop.sound->play(wav, sink, u"speaker"_s);
    return eventually([&] { return player->state() == QProcess::NotRunning; }, 60'000)
           && player->exitStatus() == QProcess::NormalExit && player->exitCode() == 0;
}

// The first file under `folder` whose name ends with `suffix`.
QString fileEnding(const QString& folder, const QString& suffix)
{
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            return path;
    }
    return {};
}

// What the connected model writes, told apart by the request: the live question, the
// question to all recordings, proofreading, the web report's stages and the summary.
struct Writer {
    QString liveAnswer;
    QString askAnswer;
    QString summary;
    ModelPeer* peer = nullptr;
    int summaryPieceDelay = 0;  // the summary's pieces this far apart
    std::shared_ptr<bool> summaryMayEnd = nullptr;  // if set, the summary's last piece waits until it holds
    int pieceDelay = 0;         // every other answer's
    ModelAnswer operator()(const ModelExchange& e) const
    {
        peer->setPieceDelay(pieceDelay);
        peer->holdLastPieceUntil({});
        const QString& u = e.user;
        // A question is told by the request's own question line: the transcript that every
        // request carries may hear the same words in the meeting's speech.
        const auto asks = [&u](const QString& question) {
            return u.contains(u"Question: "_s + question) || u.contains(u"问题："_s + question);
        };
        if (asks(u"what day is the next meeting"_s))
            return ModelAnswer::of(askAnswer);
        if (asks(u"when is the next meeting"_s))
            return ModelAnswer::of(liveAnswer);
        if (u.contains(u"下面是一段录音的自动识别稿"_s))
            return ModelAnswer::of(u"术语：\n人名："_s);
        if (u.contains(u"请校对下面的段落。"_s)) {  // each line as it was heard
            static const QRegularExpression line(uR"(^\[\d\d:\d\d:\d\d\] .*$)"_s, QRegularExpression::MultilineOption);
            QStringList out;
            for (auto it = line.globalMatch(u.mid(u.indexOf(u"不要输出其他说明。"_s))); it.hasNext();)
                out.append(it.next().captured(0));
            return ModelAnswer::of(out.join(u'\n'));
        }
        if (u.startsWith(u"把一场分享整理成一份学习笔记网页"_s))
            return ModelAnswer::of(uR"({"navTitle": "Meeting", "title": "The weekly meeting", "thesis": "Plans for next week",
 "lede": "What was agreed.", "chapters": [{"start": "00:00:00", "label": "Plan", "title": "The plan", "lede": ""}],
 "qa": null, "highlights": [], "corrections": [], "ending": null, "closing": ""})"_s);
        if (u.startsWith(u"下面是一份学习笔记网页的提纲，以及第"_s))
            return ModelAnswer::of(uR"({"blocks": [{"kind": "points", "title": "Agreed", "items": ["Meet on Monday morning"]}]})"_s);
        if (u.startsWith(u"下面是一份学习笔记网页的骨架"_s))
            return ModelAnswer::of(u"{\"edits\": []}"_s);
        if (u.startsWith(u"下面是"_s))
            return ModelAnswer::of(u"{}"_s);
        peer->setPieceDelay(summaryPieceDelay);
        if (summaryMayEnd)
            peer->holdLastPieceUntil([may = summaryMayEnd] { return *may; });
        return ModelAnswer::of(summary);
    }
};

// The save dialog's own button (Qt's, in Qt's language where its translations are installed;
// Qt 6.4's own dialog names it "Open" even when it saves).
void saveInDialog(Hands& hands, const std::function<void()>& shown = {})
{
    QString button;
    EXPECT_TRUE(eventually([&] {
        for (const QJsonValue name : hands.run({u"names"_s})[u"names"_s].toArray())
            for (const QString& word : {u"Save"_s, u"保存"_s, u"Open"_s, u"打开"_s})
                if (name.toString() == word)
                    button = word;
        return !button.isEmpty();
    }, 30'000)) << "no save dialog: " << hands.run({u"names"_s})[u"names"_s].toVariant().toStringList().join(u" | "_s).toStdString();
    if (button.isEmpty())
        return;
    if (shown)
        shown();
    ASSERT_TRUE(hands.ok({u"press"_s, button}));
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
    // The summary's first and last lines, looked for on the screen while it streams in.
    // (Its own first line becomes the recording's title once it is saved.)
    const QString summaryHead = t({u"一句话总结"_s, u"In One Line"_s});
    const QString summaryTail = t({u"预算还要再看一遍"_s, u"The budget needs another look"_s});
    Writer writer{
        reply, t({u"下次会议在周一上午 [R1 00:00:06]。"_s, u"The next meeting is on Monday morning [R1 00:00:06]."_s}),
        t({u"# 周会安排\n\n## 一句话总结\n下次会议定在周一上午。\n\n## 要点\n- [00:00:01] 大家到齐，会议开始，"
           "先说这一周的计划\n- [00:00:06] 下次会议定在周一上午，在楼上的大会议室，请大家准时到\n"
           "- 会上要定下一季度的预算和人手\n- "_s + summaryTail + u"\n"_s,
           u"# Weekly Meeting Plan\n\n## In One Line\nThe next meeting is on Monday morning.\n\n## Points\n"
           "- [00:00:01] Everyone is welcomed and the meeting begins\n"
           "- [00:00:06] The next meeting is on Monday morning, in the large room upstairs\n- "_s + summaryTail + u"\n"_s})};
    ModelPeer model([&](const ModelExchange& e) { return writer(e); });
    writer.peer = &model;
    SharePeer share;

    AppRun app(desktop);
    pictures_ = qEnvironmentVariableIsSet("ORLATCH_PICTURES") ? qEnvironmentVariable("ORLATCH_PICTURES")
                                                              : app.home(u"pictures"_s);
    QDir().mkpath(pictures_);
    // The share site is the user's setting: here the stand-in on 127.0.0.1.
    QJsonObject setup{{u"OrlatchShareBase"_s, share.base()}};
    if (look.english)
        setup.insert(u"AppleLanguages"_s, QJsonArray{u"en"_s});
    app.writeSettings(setup);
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
    // A test that connects saves the form; the key went to the keyring, not into the settings file.
    const QString settingsFile = app.home(u".config/Orlatch/settings.json"_s);
    ASSERT_TRUE(eventually([&] { return readFile(settingsFile).contains("road-model"); }, 60'000))
        << readFile(settingsFile).toStdString();
    EXPECT_TRUE(hands.ok({u"read"_s, u"road-model"_s, 90, u"Orlatch"_s}));
    picture(hands, u"03-model"_s);
    const QByteArray settings = readFile(settingsFile);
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
    // Two voices, so that two speakers are told apart afterwards.
    // Each voice speaks long enough to be told apart from the other afterwards.
    ASSERT_TRUE(played(desktop, app, u"mic_feed"_s,
                       u"thank you all for coming today. let us begin with the plan for this week. first we look "
                       "at the budget, then at the people we need for the next quarter, and then at the rooms"_s));
    ASSERT_TRUE(playedByAnother(desktop, app, u"rec_sink"_s,
                                u"the next meeting will be on monday morning, in the large room upstairs. please bring "
                                "the numbers for the budget and the names of the new people, and come on time"_s,
                                Transcript::paragraphGap + 2));
    ASSERT_TRUE(eventually([&] { return readFile(app.recordingFolder(id) + u"/transcript.jsonl"_s).contains('\n'); }, 60'000));
    // Both are heard: the live text keeps words of the microphone's sentence (which of them, a busy
    // machine's recogniser varies) and the screen shows a word of the computer's.
    static const QRegularExpression micWords(
        uR"(\b(thank|all|coming|today|let|begin|plan|week|first|look|need|quarter)\b)"_s);
    EXPECT_TRUE(eventually([&] {
        return micWords.match(QString::fromUtf8(readFile(app.recordingFolder(id) + u"/transcript.jsonl"_s))).hasMatch();
    }, 60'000)) << "no word of the microphone's sentence";
    // A word only the computer's sentence has, once the live text holds one, is on the screen.
    // (A recogniser on a machine loaded to several times its cores keeps fewer of them, and later.)
    static const QRegularExpression computerWords(
        uR"(\b(meeting|monday|morning|large|upstairs|bring|numbers|names)\b)"_s);
    QString heard;
    EXPECT_TRUE(eventually([&] {
        heard = computerWords.match(QString::fromUtf8(readFile(app.recordingFolder(id) + u"/transcript.jsonl"_s))).captured(1);
        return !heard.isEmpty();
    }, 120'000)) << "no word of the computer's sentence";
    if (!heard.isEmpty()) {
        EXPECT_TRUE(hands.ok({u"read"_s, heard, 60, u"Orlatch"_s}));
    }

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

    // The summary written after the stop streams in slowly, and its end waits until its head
    // was seen: reading the screen takes its time on a busy machine.
    writer.summaryPieceDelay = 2'000;
    if (look.whole)
        writer.summaryMayEnd = std::make_shared<bool>(false);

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
        // The panel stays over the window's top right until it is sent away.
        ASSERT_TRUE(hands.ok({u"key"_s, u"Escape"_s}));
        ASSERT_TRUE(hands.ok({u"gone"_s, t({u"打开 Orlatch"_s, u"Open Orlatch"_s}), 10}));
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
    if (!look.whole)
        return;
    const QString folder = app.recordingFolder(id);

    // 4. A recording under a minute is kept on request (a slow machine may record longer); then
    // its speakers are told apart and the summary streams in: its first line is on the screen
    // while the model still writes.
    const QString keep = t({u"保留并整理"_s, u"Keep and Process"_s});
    if (hands.run({u"shows"_s, keep})[u"shown"_s].toBool()) {
        ASSERT_TRUE(hands.ok({u"press"_s, keep}));
    }
    EXPECT_TRUE(hands.ok({u"read"_s, summaryHead, 180, u"Orlatch"_s}));
    EXPECT_GT(model.inFlight(), 0) << "the summary showed only once it was all written";
    *writer.summaryMayEnd = true;
    EXPECT_TRUE(hands.ok({u"read"_s, summaryTail, 120, u"Orlatch"_s}));
    writer.summaryPieceDelay = 0;
    writer.summaryMayEnd = nullptr;
    picture(hands, u"12-summary"_s);

    // The transcript: two speakers, the playing paragraph followed, find, an edit, a rename.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"文字稿"_s, u"Transcript"_s})}));
    const QString speaker = t({u"说话人 1"_s, u"Speaker 1"_s});
    ASSERT_TRUE(hands.ok({u"see"_s, t({u"说话人 2"_s, u"Speaker 2"_s}), 60}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"播放（空格）"_s, u"Play (Space)"_s})}));
    QStringList lit;  // the playing paragraphs, in the order they played
    EXPECT_TRUE(eventually([&] {
        const QJsonArray now = hands.run({u"lit"_s})[u"texts"_s].toArray();
        if (!now.isEmpty() && (lit.isEmpty() || lit.back() != now[0].toString()))
            lit.append(now[0].toString());
        return lit.size() >= 2;
    }, 60'000)) << "the playing paragraph went from one to the next: " << lit.join(u" | "_s).toStdString();
    picture(hands, u"13-playing"_s);
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"暂停（空格）"_s, u"Pause (Space)"_s})}));

    ASSERT_TRUE(hands.ok({u"key"_s, u"ctrl+f"_s}));
    ASSERT_TRUE(hands.ok({u"focus"_s, t({u"在转写稿里查找"_s, u"Find in the transcript"_s})}));
    ASSERT_TRUE(hands.ok({u"type"_s, heard.isEmpty() ? u"the"_s : heard}));
    EXPECT_TRUE(hands.ok({u"read"_s, u"1 / "_s, 30, u"Orlatch"_s}));
    picture(hands, u"14-find"_s);
    ASSERT_TRUE(hands.ok({u"key"_s, u"Escape"_s}));

    // The first paragraph, written as it was said.
    const QString edited = u"Thank you all for coming today."_s;
    ASSERT_TRUE(hands.ok({u"focus"_s, t({u"~从 "_s, u"~Play from "_s})}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"编辑这段：改字、合并、删除"_s, u"Edit this paragraph: change words, merge, delete"_s})}));
    ASSERT_TRUE(hands.ok({u"focus"_s, t({u"这段的文字"_s, u"Paragraph text"_s})}));
    ASSERT_TRUE(hands.ok({u"key"_s, u"ctrl+a"_s}));
    ASSERT_TRUE(hands.ok({u"type"_s, edited}));
    ASSERT_TRUE(hands.ok({u"key"_s, u"Return"_s}));
    EXPECT_TRUE(eventually([&] { return readFile(folder + u"/edits.json"_s).contains(edited.toUtf8()); }))
        << readFile(folder + u"/edits.json"_s).toStdString();
    EXPECT_TRUE(hands.ok({u"see"_s, edited}));

    // The first speaker named.
    ASSERT_TRUE(hands.ok({u"choose"_s, speaker, t({u"改名…"_s, u"Rename…"_s})}));
    ASSERT_TRUE(hands.ok({u"fill"_s, t({u"名字"_s, u"Name"_s}), u"Lin"_s}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"保存"_s, u"Save"_s})}));
    EXPECT_TRUE(hands.ok({u"see"_s, u"Lin"_s}));
    EXPECT_TRUE(hands.ok({u"gone"_s, speaker, 10}));
    picture(hands, u"15-transcript"_s);

    // 5. The web report: made, shown, shared and withdrawn.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"总结"_s, u"Summary"_s})}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"整理报告"_s, u"Make Report"_s})}));
    ASSERT_TRUE(eventually([&] { return !fileEnding(folder, u".html"_s).isEmpty(); }, 180'000)) << "the report page";
    EXPECT_TRUE(hands.ok({u"read"_s, u"The weekly meeting"_s, 60, u"Orlatch"_s}));
    picture(hands, u"16-report"_s);
    const QString shareMenu = t({u"复制、导出和分享"_s, u"Copy, export and share"_s});
    const QString shareRow = t({u"分享网页报告（在线）"_s, u"Share web report (online)"_s});
    ASSERT_TRUE(hands.ok({u"choose"_s, shareMenu, shareRow}));
    EXPECT_TRUE(hands.ok({u"read"_s, t({u"在线分享网页报告？"_s, u"Share the web report online?"_s}), 30, u"Orlatch"_s}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"分享"_s, u"Share"_s})}));
    ASSERT_TRUE(eventually([&] { return share.pages.size() == 1; }, 60'000)) << "the page reached the share site";
    EXPECT_TRUE(share.pages.first().body.contains(u"html"_s) || !share.pages.first().body.isEmpty());
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"好"_s, u"OK"_s})}));
    ASSERT_TRUE(hands.ok({u"choose"_s, shareMenu, shareRow}));
    EXPECT_TRUE(hands.ok({u"read"_s, t({u"停止分享在线报告？"_s, u"Stop sharing the online report?"_s}), 30, u"Orlatch"_s}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"停止分享"_s, u"Stop sharing"_s})}));
    EXPECT_TRUE(eventually([&] { return share.pages.isEmpty(); }, 60'000)) << "the page was taken down";

    // 6. Exports, saved where the save dialog suggests.
    const QString documents = app.home(u"Documents"_s);
    QDir().mkpath(documents);
    ASSERT_TRUE(hands.ok({u"choose"_s, shareMenu, t({u"Markdown（总结 + 转写稿）…"_s, u"Markdown (summary + transcript)…"_s})}));
    saveInDialog(hands, [&] { picture(hands, u"17-export"_s, {}); });
    ASSERT_TRUE(eventually([&] { return !fileEnding(documents, u".md"_s).isEmpty(); }, 30'000));
    const QByteArray markdown = readFile(fileEnding(documents, u".md"_s));
    EXPECT_TRUE(markdown.contains(summaryHead.toUtf8())) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(edited.toUtf8())) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains("Lin")) << markdown.toStdString();
    ASSERT_TRUE(hands.ok({u"choose"_s, shareMenu, t({u"字幕 SRT（对齐录屏）…"_s, u"Subtitles SRT (aligned with the screen video)…"_s})}));
    saveInDialog(hands);
    ASSERT_TRUE(eventually([&] { return !fileEnding(documents, u".srt"_s).isEmpty(); }, 30'000));
    const QByteArray srt = readFile(fileEnding(documents, u".srt"_s));
    EXPECT_TRUE(srt.startsWith("1\n00:00:") || srt.startsWith("1\r\n00:00:")) << srt.toStdString();
    EXPECT_TRUE(srt.contains("Thank you all")) << srt.toStdString();

    // Ask all recordings; the quote found opens the recording at its moment.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"问所有录音"_s, u"Ask All Recordings"_s})}));
    ASSERT_TRUE(hands.ok({u"fill"_s, t({u"问题"_s, u"Question"_s}), u"what day is the next meeting"_s}));
    ASSERT_TRUE(hands.ok({u"key"_s, u"Return"_s}));
    EXPECT_TRUE(hands.ok({u"read"_s, t({u"下次会议在周一上午"_s, u"The next meeting is on Monday morning"_s}), 120, u"Orlatch"_s}));
    picture(hands, u"18-ask"_s);
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"~找到的原话"_s, u"~Passages found"_s})}));
    if (!look.keysOnly) {  // the passages open below the window's edge
        ASSERT_TRUE(hands.ok({u"wheel"_s, t({u"~找到的原话"_s, u"~Passages found"_s}), 10}));
    }
    // A found quote reads out its recording's title (the summary's own by now), its time and its words.
    const QString title = app.meta(id)[u"title"_s].toString();
    const QRegularExpression quote(u"^"_s + QRegularExpression::escape(title) + uR"( (\d\d:\d\d) )"_s);
    QString moment;
    EXPECT_TRUE(eventually([&] {
        for (const QJsonValue name : hands.run({u"names"_s})[u"names"_s].toArray())
            if (const auto m = quote.match(name.toString()); m.hasMatch())
                moment = m.captured(1);
        return !moment.isEmpty();
    }, 30'000)) << "no quote found";
    ASSERT_FALSE(moment.isEmpty());
    ASSERT_TRUE(hands.ok({u"press"_s, u"~"_s + title + u" "_s + moment}));
    // The recording opens with the passage on a card over its page; Listen Again plays from there.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"再听一遍"_s, u"Listen Again"_s})}));
    const auto seconds = [](const QString& clock) { return clock.left(2).toInt() * 60 + clock.mid(3, 2).toInt(); };
    QString playing;  // the player's clock, as it reads out
    static const QRegularExpression dockClock(uR"(^(\d\d:\d\d)，)"_s);
    EXPECT_TRUE(eventually([&] {
        for (const QJsonValue name : hands.run({u"names"_s})[u"names"_s].toArray())
            if (const auto m = dockClock.match(name.toString()); m.hasMatch())
                playing = m.captured(1);
        return !playing.isEmpty() && seconds(playing) >= seconds(moment) && seconds(playing) < seconds(moment) + 8;
    }, 30'000)) << "the player at " << playing.toStdString() << ", the passage at " << moment.toStdString();
    picture(hands, u"18-passage"_s);
    if (hands.run({u"shows"_s, t({u"暂停（空格）"_s, u"Pause (Space)"_s})})[u"shown"_s].toBool()) {
        ASSERT_TRUE(hands.ok({u"press"_s, t({u"暂停（空格）"_s, u"Pause (Space)"_s})}));
    }

    // 7. The other interface language, after the app opens again.
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"设置"_s, u"Settings"_s})}));
    ASSERT_TRUE(hands.ok({u"choose"_s, t({u"界面语言"_s, u"Interface Language"_s}), look.english ? u"中文"_s : u"English"_s}));
    ASSERT_TRUE(hands.ok({u"press"_s, t({u"重新打开 Orlatch"_s, u"Reopen Orlatch"_s})}));
    ASSERT_TRUE(app.waitForLog("relaunch: the new instance runs as process ", 60'000));
    EXPECT_TRUE(app.endsCleanly());
    const QByteArray log = app.log();
    const qsizetype at = log.indexOf("runs as process ") + qsizetype(qstrlen("runs as process "));
    const qint64 pid = log.mid(at, log.indexOf('\n', at) - at).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    const auto endNew = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    ASSERT_TRUE(eventually([&] { return app.log().count("launched: ") == 2; }, 60'000)) << "the new instance is up";
    const auto other = [&](const Words& words) { return look.english ? words.zh : words.en; };
    ASSERT_TRUE(hands.ok({u"front"_s, u"Orlatch"_s}));
    EXPECT_TRUE(hands.ok({u"see"_s, other({u"问所有录音"_s, u"Ask All Recordings"_s}), 60}));
    picture(hands, u"19-relaunched"_s);

    // Quit while the report is made again: asked first; waiting keeps it, quitting ends it.
    writer.pieceDelay = 5'000;
    ASSERT_TRUE(hands.ok({u"press"_s, u"~"_s + title}));
    ASSERT_TRUE(hands.ok({u"choose"_s, other({u"更多操作"_s, u"More actions"_s}), other({u"重新整理报告"_s, u"Rebuild report"_s})}));
    ASSERT_TRUE(eventually([&] { return model.inFlight() > 0; }, 60'000)) << "the report is being made";
    ASSERT_TRUE(hands.ok({u"key"_s, u"ctrl+q"_s}));
    ASSERT_TRUE(hands.ok({u"see"_s, other({u"继续等待"_s, u"Keep Waiting"_s})}));
    EXPECT_TRUE(hands.ok({u"read"_s, other({u"还有事情没做完"_s, u"Some work isn’t finished yet"_s}), 30, u"Orlatch"_s}));
    picture(hands, u"20-quit"_s);
    ASSERT_TRUE(hands.ok({u"press"_s, other({u"继续等待"_s, u"Keep Waiting"_s})}));
    EXPECT_TRUE(hands.ok({u"gone"_s, other({u"继续等待"_s, u"Keep Waiting"_s}), 10}));
    EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "waiting keeps the app";
    ASSERT_TRUE(hands.ok({u"key"_s, u"ctrl+q"_s}));
    ASSERT_TRUE(hands.ok({u"press"_s, other({u"仍然退出"_s, u"Quit Anyway"_s})}));
    EXPECT_TRUE(eventually([&] { return ::kill(pid_t(pid), 0) != 0; }, 60'000)) << "the app ended";
    EXPECT_FALSE(fileEnding(folder, u".html"_s).isEmpty()) << "the report made before stays";
}

}  // namespace

// The whole road in two looks, between them both languages, both appearances, the keyboard
// alone and the pointer; the first recording in the other two.
TEST_F(RoadTest, ChineseLightByKeyboard) { walk({.english = false, .dark = false, .keysOnly = true, .whole = true}); }
TEST_F(RoadTest, EnglishDarkWithThePointer) { walk({.english = true, .dark = true, .keysOnly = false, .whole = true}); }
TEST_F(RoadTest, ChineseDarkWithThePointer) { walk({.english = false, .dark = true, .keysOnly = false, .whole = false}); }
TEST_F(RoadTest, EnglishLightByKeyboard) { walk({.english = true, .dark = false, .keysOnly = true, .whole = false}); }
