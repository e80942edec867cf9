// The settings views over real owners, driven by mouse and keys on their object
// names: the tabs, the AI page's main road (a profile from a preset, a key into
// a private desktop keyring, its test against services on 127.0.0.1 in both
// dialects, made the one in use, found again after a restart, a summary written
// through it), the main window's settings route; and pictures of each state
// drawn under an X server of the test's own, in Chinese and English, light and dark.
#include "SettingsPageFixture.h"
#include "StandIns.h"

#include "aitools/AIConnectFiles.h"
#include "app/model/AppModel.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "platform/secrets/SecretStore.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "summary/SummaryTemplate.h"
#include "support/EveryLook.h"
#include "support/KeyringBus.h"
#include "support/ModelPeer.h"
#include "support/ModelRequests.h"
#include "support/ScopedEnv.h"
#include "support/ShotFolder.h"
#include "ui/kit/Theme.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/settings/AISettingsPage.h"
#include "ui/settings/ProfileEditor.h"
#include "ui/settings/SettingsPane.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Orlatch_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;
using namespace settingstest;
using Kind = ProviderProfile::Kind;

namespace {

// The real keyring on a bus of the tests' own, made the session bus when a test first needs it.
KeyringBus* keyringBus = nullptr;
KeyringBus& sharedKeyringBus()
{
    if (!keyringBus) {
        keyringBus = new KeyringBus;
        qputenv("DBUS_SESSION_BUS_ADDRESS", keyringBus->address().toUtf8());
    }
    return *keyringBus;
}
class KeyringBusEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete keyringBus;
        keyringBus = nullptr;
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new KeyringBusEnvironment);


}  // namespace

TEST_F(SettingsPageTest, TabsByMouseAndKeyboard)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(await(u"settings.general"_s));
    EXPECT_TRUE(item(u"settings.tab.general"_s)->property("shown").toBool());
    click(u"settings.tab.ai"_s);
    EXPECT_TRUE(await(u"settings.ai"_s));
    EXPECT_EQ(settings.string(SettingsPane::pageKey), u"ai"_s);
    EXPECT_TRUE(await(u"providers.empty"_s));

    // Tab reaches the tabs; Space and Return choose one.
    QQuickItem* about = item(u"settings.tab.about"_s);
    for (int i = 0; i < 80 && !about->hasActiveFocus(); ++i)
        QTest::keyClick(window_.get(), Qt::Key_Tab);
    ASSERT_TRUE(about->hasActiveFocus());
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return settings.string(SettingsPane::pageKey) == u"about"_s; }));
    EXPECT_FALSE(item(u"settings.ai"_s));
    QQuickItem* aiTab = item(u"settings.tab.ai"_s);
    aiTab->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    EXPECT_TRUE(await(u"settings.ai"_s));

    // Written elsewhere while the pane is on screen: the pane follows.
    settings.set(SettingsPane::pageKey, u"recording"_s);
    EXPECT_TRUE(waitFor([&] { return !item(u"settings.ai"_s) && item(u"settings.recording"_s); }));
}

TEST_F(SettingsPageTest, ButtonsActOnReturnAndTheProfileRowsOnSpace)
{
    store.setProfiles({profile(u"A"_s), profile(u"B"_s)});
    settings.set(SettingsPane::pageKey, u"ai"_s);
    ASSERT_TRUE(open());
    QQuickItem* second = await(u"provider.row.1"_s);
    ASSERT_TRUE(second);
    second->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return editor() && editor()->name() == u"B"_s; }));
    QQuickItem* makeActive = await(u"editor.makeActive"_s);
    makeActive->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return store.active() && store.active()->name == u"B"_s; }));
    EXPECT_TRUE(waitFor([&] { return !item(u"editor.makeActive"_s); }));
    EXPECT_TRUE(item(u"provider.inUse.1"_s));
}

// Leaving a form whose changes are not saved — another tab, another profile, a new one
// from the presets — asks first: 保存 stores them and goes, 不保存 goes with the stored
// ones, 取消 stays with what was typed.
TEST_F(SettingsPageTest, LeavingAFormWithChangesAsksFirst)
{
    const struct {
        const char* what;
        std::function<void()> leave;
        std::function<bool()> left;
    } ways[] = {
        {"another tab", [this] { click(u"settings.tab.general"_s); }, [this] { return item(u"settings.general"_s) != nullptr; }},
        {"another profile", [this] { click(u"provider.row.1"_s); },
         [this] { return editor() && editor()->name() == u"B"_s; }},
        {"a preset", [this] {
             click(u"providers.add"_s);
             QObject* preset = awaitPopup(u"providers.presets"_s) ? popup(u"providers.presets"_s) : nullptr;
             ASSERT_TRUE(preset);
             click(u"preset.0"_s);
         }, [this] { return editor() && editor()->name() == u"OpenAI"_s; }},
    };
    const struct {
        const char* what;
        int answer;
        bool goes, stored;
    } answers[] = {{"取消", 2, false, false}, {"不保存", 1, true, false}, {"保存", 0, true, true}};
    for (const auto& way : ways) {
        for (const auto& a : answers) {
            const ProviderProfile first = profile(u"A"_s, QString()), second = profile(u"B"_s);
            store.setProfiles({first, second});
            store.select(first.id);
            settings.set(SettingsPane::pageKey, u"ai"_s);
            ASSERT_TRUE(open());
            ASSERT_TRUE(waitFor([&] { return editor() && editor()->name() == u"A"_s && editor()->keyChecked(); }));
            type(u"editor.model"_s, u"model-typed"_s);
            way.leave();
            ASSERT_TRUE(awaitPopup(u"settings.unsaved"_s)) << way.what << ", " << a.what;
            EXPECT_TRUE(editor() && editor()->name() == u"A"_s) << way.what << ": nothing goes before the answer";
            click(u"confirm.button"_s + QString::number(a.answer));
            EXPECT_TRUE(waitFor([&] { return !popup(u"settings.unsaved"_s) && way.left() == a.goes; }))
                << way.what << ", " << a.what;
            const auto stored = std::find_if(store.profiles().begin(), store.profiles().end(),
                                             [&](const ProviderProfile& p) { return p.id == first.id; });
            ASSERT_NE(stored, store.profiles().end());
            EXPECT_EQ(stored->model, a.stored ? u"model-typed"_s : QString()) << way.what << ", " << a.what;
            if (!a.goes) {
                EXPECT_EQ(text(u"editor.model"_s), u"model-typed"_s) << way.what << ": what was typed stays";
            }
            close();
        }
    }
}

class MainRoad : public SettingsPageTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(MainRoad, AProfileFromAPresetWithItsKeyInTheKeyringWritesASummary)
{
    KeyringBus& bus = sharedKeyringBus();
    bus.stopKeyring();  // not running yet: the bus starts it when the key is saved
    const bool anthropic = GetParam() == Kind::anthropic;
    const QString rightKey = anthropic ? u"sk-ant-right-4711"_s : u"sk-right-4711-deepseek"_s;
    const QString wrongKey = u"sk-wrong-0815-typo"_s;
    int delayMs = 0;
    ModelPeer peer([&](const ModelExchange& e) {
        ModelAnswer a = ModelAnswer::of(e.system == u"You are a connection test."_s ? u"可以"_s
                                        : isTermPass(e)                             ? u"术语：笔记"_s
                                        : isBlock(e)    ? corrected(e.user)
                                                        : u"# 讲座\n\n## 一句话总结\n讲了笔记。\n"_s);
        a.delayMs = delayMs;
        return a;
    });
    peer.requireKey(rightKey);
    PlainTextServer notTls;
    const QString base = anthropic ? peer.base() : peer.base() + u"/v1"_s;

    auto keys1 = std::make_unique<KeyFile>(home.path(u"library/keys.json"_s), makeSecretStore());
    auto store1 = std::make_unique<ProviderStore>(settings, *keys1);
    SettingsServices with = services();
    with.providers = store1.get();
    settings.set(SettingsPane::pageKey, u"ai"_s);
    ASSERT_TRUE(open(with));
    EXPECT_TRUE(await(u"providers.empty"_s));

    // Presets from the menu: each is added and opened; the first one added is in use for now.
    click(u"providers.add"_s);
    click(u"preset.0"_s);
    ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
    click(u"providers.add"_s);
    click(anthropic ? u"preset.1"_s : u"preset.4"_s);
    ASSERT_TRUE(waitFor([&] { return store1->profiles().size() == 2 && editor() && editor()->id() == store1->profiles()[1].id; }));
    ASSERT_TRUE(await(u"profileEditor"_s));
    const QUuid id = store1->profiles()[1].id;
    EXPECT_EQ(store1->active()->id, store1->profiles()[0].id);
    EXPECT_EQ(text(u"editor.name"_s), anthropic ? u"Anthropic"_s : u"DeepSeek"_s);
    EXPECT_TRUE(await(u"editor.keyPage"_s)) << "a known service's key page";
    EXPECT_TRUE(waitFor([&] { return editor()->keyChecked(); }));

    type(u"editor.baseURL"_s, base);
    EXPECT_FALSE(item(u"editor.keyPage"_s));
    type(u"editor.model"_s, anthropic ? u"claude-test"_s : u"deepseek-chat"_s);
    type(u"editor.key"_s, rightKey);
    EXPECT_EQ(item(u"editor.key"_s)->property("echoMode").toInt(), 2) << "a password field";
    EXPECT_EQ(store1->profiles()[1].baseURL, ProviderProfile::presets()[anthropic ? 1 : 4].baseURL) << "a draft";

    EXPECT_EQ(testAndWait(), u"连接成功，模型回复：可以"_s);
    EXPECT_EQ(peer.keysSeen().last(), rightKey);

    type(u"editor.key"_s, wrongKey);
    const QString refused = testAndWait();
    EXPECT_TRUE(refused.startsWith(u"接口返回错误 401：Incorrect API key provided: "_s)) << refused.toStdString();
    EXPECT_FALSE(refused.contains(wrongKey)) << "the key is masked wherever it shows";

    type(u"editor.key"_s, rightKey);
    delayMs = 60'000;
    EXPECT_EQ(testAndWait(),
              u"AI 接口几分钟没有回应，已经自动重试过一次。可能是接口那边卡住了，稍后再试，或在设置里换一个接口。"_s);
    delayMs = 0;

    type(u"editor.baseURL"_s, notTls.base() + (anthropic ? QString() : u"/v1"_s));
    const QString tls = testAndWait();
    EXPECT_TRUE(tls.startsWith(u"网络出错："_s) && tls.contains(u"SSL"_s, Qt::CaseInsensitive)) << tls.toStdString();

    // An unencrypted address to another machine is refused before anything is sent.
    type(u"editor.baseURL"_s, u"http://0.0.0.0:1/v1"_s);
    EXPECT_TRUE(await(u"editor.addressProblem"_s));
    type(u"editor.baseURL"_s, base);
    EXPECT_FALSE(item(u"editor.addressProblem"_s));

    click(u"editor.save"_s);
    ASSERT_TRUE(waitFor([&] { return editor()->justSaved(); }, 30'000)) << editor()->saveError().toStdString();
    EXPECT_EQ(text(u"editor.key"_s), QString());
    EXPECT_EQ(item(u"editor.key"_s)->property("placeholderText").toString(), u"已保存 · 输入新的 Key 会替换它"_s);
    EXPECT_TRUE(bus.keyringRuns());
    click(u"editor.makeActive"_s);
    EXPECT_TRUE(waitFor([&] { return store1->activeID() == id; }));

    // The app again, over the same home: the profile in use, its key in the keyring only.
    close();
    store1.reset();
    keys1.reset();
    settings.reopen(settings.path());
    KeyFile keys2(home.path(u"library/keys.json"_s), makeSecretStore());
    ProviderStore store2(settings, keys2);
    ASSERT_TRUE(store2.active());
    EXPECT_EQ(store2.active()->id, id);
    EXPECT_EQ(store2.active()->baseURL, base);
    EXPECT_EQ(keys2.apiKey(id), rightKey);
    EXPECT_FALSE(QFile::exists(home.path(u"library/keys.json"_s)));
    AppLog::flush();
    QDirIterator onDisk(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    int looked = 0;
    while (onDisk.hasNext()) {
        const QString file = onDisk.next();
        ++looked;
        EXPECT_FALSE(readFile(file).contains(rightKey.toUtf8())) << file.toStdString();
    }
    EXPECT_GT(looked, 2) << "the settings and the log at least";
    with.providers = &store2;
    ASSERT_TRUE(open(with));
    EXPECT_TRUE(await(u"provider.inUse.1"_s));
    EXPECT_TRUE(waitFor([&] { return editor() && editor()->keyStored(); }));

    // A summary through it.
    SessionMeta meta = library.create(RecordingKind::online, u"zh-CN"_s, QDateTime::currentDateTimeUtc());
    meta.title = u"讲座"_s;
    meta.state = SessionMeta::State::ready;
    meta.duration = 60;
    library.save(meta);
    library.saveTranscript({{0, 5, u"今天讲笔记怎么记。"_s}, {6, 11, u"先写结论再写观点。"_s}}, meta.id);
    RecordingPrefs::setAutoClean(false);
    AppServices withKeyring;
    withKeyring.providers = &store2;
    withKeyring.keys = &keys2;
    AppModel summaries(library, withKeyring);
    auto job = summaries.writeSummary(meta.id, SummaryTemplate::talk(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return library.summary(meta.id) || summaries.summaryErrors().contains(meta.id); }, 30'000));
    const QString summary = library.summary(meta.id).value_or(QString());
    EXPECT_TRUE(summary.contains(u"讲了笔记。"_s)) << summary.toStdString() << summaries.summaryErrors().value(meta.id).toStdString();
    EXPECT_EQ(peer.keysSeen().last(), rightKey);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, MainRoad, ::testing::Values(Kind::openAICompatible, Kind::anthropic));

// The menu's command and any caller asking for a page open the settings there in the main window.
TEST_F(SettingsPageTest, TheMainWindowShowsTheSettingsAtTheAskedPage)
{
    AppServices::standard().recorder = std::make_shared<Recorder>();  // one that never records
    MainCommands commands(nullptr);
    Alert alert;
    MainViewModel view(AppModel::shared(), Settings::standard(), alert);
    view.finishGuide();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                 {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&view))}});
    engine.load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    ASSERT_TRUE(window);
    const auto find = [&](const QString& name) {
        std::function<QQuickItem*(QQuickItem*)> in = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && at->isVisible())
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = in(child))
                    return found;
            return nullptr;
        };
        return in(window->contentItem());
    };
    // The app menu's items are made when it first opens.
    QObject* menuItem = nullptr;
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName() == u"menuBar.app"_s)
            QMetaObject::invokeMethod(o, "makeLater");
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName() == u"menu.settings"_s)
            menuItem = o;
    ASSERT_TRUE(menuItem);

    settings.set(SettingsPane::pageKey, u"about"_s);
    QMetaObject::invokeMethod(menuItem, "triggered");
    EXPECT_EQ(AppModel::shared().route(), Route::settings());
    EXPECT_TRUE(waitFor([&] { return find(u"main.settings"_s) && find(u"settings.about"_s); }));
    EXPECT_EQ(settings.string(SettingsPane::pageKey), u"about"_s) << "the menu opens the page shown last";
    EXPECT_FALSE(find(u"page.settings"_s)) << "no placeholder page any more";

    commands.showSettings(u"ai"_s);  // as the guide and the help page do
    EXPECT_TRUE(waitFor([&] { return find(u"settings.ai"_s) != nullptr; }));
    QQuickItem* pane = find(u"main.settings"_s);
    EXPECT_EQ(pane->width(), find(u"main.pageArea"_s)->width());

    AppModel::shared().setRoute(Route::record());
    EXPECT_TRUE(waitFor([&] { return !find(u"main.settings"_s); }));
}

// Not run by itself: the look test below runs it under its X server (pictures in the
// temporary folder's orlatch-settings-shots).
TEST_F(SettingsPageTest, Shots)
{
    const QString folder = qEnvironmentVariable("ORLATCH_SETTINGS_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SettingsPageLook under an X server";
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    L10n::useInterfaceLanguage(english);
    Theme::instance()->setDark(dark);
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;
    const auto shoot = [&](const QString& name, const QString& showing = {}) {
        if (!showing.isEmpty())
            if (QQuickItem* at = await(showing))
                reveal(at, 24, true);
        QTest::qWait(300);  // a few frames: layout and fonts have settled
        const QImage image = window_->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(folder + u"/"_s + name + suffix));
    };

    // The search model is there; the local AI not yet.
    QDir().mkpath(searchSpec.folder());
    QFile installed(searchSpec.modelFile());
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly) && installed.resize(searchSpec.fileBytes));
    installed.close();
    LocalAIModel searchReady(searchSpec, store, searchServer);
    SettingsServices with = services();
    with.searchModel = &searchReady;
    with.testLimits.firstReply = std::chrono::milliseconds(2000);  // long enough to be seen testing
    settings.set(SettingsPane::pageKey, u"general"_s);
    ASSERT_TRUE(open(with, 800));
    shoot(u"general"_s);
    settings.set(SettingsPane::pageKey, u"ai"_s);
    ASSERT_TRUE(waitFor([&] { return ai() != nullptr; }));
    waitFor([&] { return tools.state(AIConnect::Tool::claudeCode).kind != AIConnect::State::checking; }, 20'000);
    shoot(u"ai-top"_s);
    shoot(u"no-profile"_s, u"settings.providers"_s);

    // A profile open, over a service on 127.0.0.1 that takes its time.
    ModelPeer peer([](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(u"可以"_s);
        a.delayMs = 60'000;
        return a;
    });
    peer.requireKey(u"sk-shot-1234567"_s);
    ProviderProfile deepseek = ProviderProfile::presets()[4];
    deepseek.id = QUuid::createUuid();
    deepseek.model = u"deepseek-chat"_s;
    ProviderProfile own = peer.profile(Kind::openAICompatible, english ? u"My new-api"_s : u"公司的 new-api"_s);
    own.model = QString();
    store.setProfiles({deepseek, own});
    store.select(deepseek.id);
    keys.setKey(u"sk-shot-1234567"_s, deepseek.id);
    ai()->openProfile(ProviderProfile::idText(own.id));
    ASSERT_TRUE(await(u"profileEditor"_s));
    type(u"editor.model"_s, u"gpt-4o-mini"_s);
    shoot(u"profile-open"_s, u"settings.providers"_s);
    type(u"editor.key"_s, u"sk-shot-1234567"_s);
    click(u"editor.test"_s);
    ASSERT_TRUE(editor()->testing());
    shoot(u"testing"_s, u"profileEditor"_s);
    ASSERT_TRUE(waitFor([&] { return !editor()->testing(); }));  // the stall rule ends it
    peer.setScript([](const ModelExchange&) { return ModelAnswer::of(u"可以"_s); });
    type(u"editor.key"_s, u"sk-typo-999999"_s);
    testAndWait();
    type(u"editor.baseURL"_s, u"http://192.168.1.20:3000/v1"_s);
    shoot(u"failed"_s, u"profileEditor"_s);

    // The local AI downloading: a third of it here already, the rest coming slowly; little memory.
    close();
    ModelSpec big = chatSpec;
    big.folderPath = u"Models/LLM-shot"_s;
    big.fileBytes = 2'740'937'888;
    HttpPeer slow([&](const HttpRequest& r) {
        if (r.method == "HEAD")
            return HttpReply::text(404, {});
        const QByteArray range = r.header("range");
        const qint64 from = range.isEmpty() ? 0 : range.mid(6, range.size() - 7).toLongLong();
        HttpReply reply;
        reply.status = from ? 206 : 200;
        reply.headers = {{"Content-Type", "application/octet-stream"},
                         {"Content-Length", QByteArray::number(big.fileBytes - from)}};
        if (from)
            reply.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                       QByteArray::number(big.fileBytes - 1) + '/' +
                                                       QByteArray::number(big.fileBytes)});
        reply.chunks = {{0, QByteArray(65536, '\0')}};
        reply.hang = true;
        return reply;
    });
    big.sources = {QUrl(slow.base() + u"/model.gguf"_s)};
    QDir().mkpath(big.folder());
    QFile part(big.partialFile());
    ASSERT_TRUE(part.open(QIODevice::WriteOnly) && part.resize(960'000'000));  // sparse: no room taken
    part.close();
    LocalAIServer bigServer(big);
    LocalAIModel downloading(big, store, bigServer);
    memory = 8'589'934'592;
    with.chatModel = &downloading;
    ASSERT_TRUE(open(with, 800));
    downloading.download();
    ASSERT_TRUE(waitFor([&] { return downloading.state().kind == LocalAIModel::State::Kind::downloading &&
                                     downloading.state().bytes > 960'000'000; }));
    shoot(u"local-downloading"_s, u"localAI"_s);
    downloading.cancel();
    waitFor([&] { return !downloading.isDownloading(); });

    // Every assistant connected.
    close();
    memory = 32'000'000'000;
    const ScopedEnv path{"PATH", "/usr/bin:/bin"};
    const ScopedEnv shell{"SHELL", "/bin/bash"};
    writeFile(home.path(u"tools/claude"_s), claudeStandIn);
    QFile::setPermissions(home.path(u"tools/claude"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(home.path(u".bash_profile"_s), "export PATH=\"$HOME/tools:$PATH\"\n");
    writeFile(home.path(u".claude.json"_s),
              QJsonDocument(QJsonObject{{u"mcpServers"_s,
                                         QJsonObject{{u"orlatch"_s, QJsonObject{{u"type"_s, u"stdio"_s},
                                                                                {u"command"_s, AIConnect::serverPath()},
                                                                                {u"args"_s, QJsonArray()}}}}}})
                  .toJson());
    writeFile(AIConnect::installedManifestPath(), AIConnectFiles::manifestBytes(AIConnect::serverPath(), {}, u"1.0.0"_s));
    writeFile(AIConnect::codexConfigPath(),
              AIConnectFiles::codexConfig({}, {AIConnect::serverPath(), {}, false}).value_or(QString()).toUtf8());
    ASSERT_TRUE(open(with, 800));
    ASSERT_TRUE(waitFor([&] {
        for (AIConnect::Tool t : AIConnect::allCases)
            if (tools.state(t).kind != AIConnect::State::connected)
                return false;
        return true;
    }, 60'000));
    shoot(u"tools-connected"_s, u"settings.tools"_s);
}

TEST(SettingsPageLook, DrawnInBothLanguagesAndAppearances)
{
    const QString folder = shotPath(u"orlatch-settings-shots"_s);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORLATCH_SETTINGS_SHOTS"_s, folder);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    // The first run drives the views under the X server too, not only offscreen.
    EXPECT_EQ(drawEveryLook(env, folder, firstLookRunsAll(u"--gtest_filter=SettingsPageTest.*:SettingsPagesTest.*"_s, u"--gtest_filter=SettingsPageTest.Shots:SettingsPagesTest.Shots"_s)), "");
    for (const QString& shot : {u"general"_s, u"ai-top"_s, u"no-profile"_s, u"profile-open"_s, u"testing"_s,
                                u"failed"_s, u"local-downloading"_s, u"tools-connected"_s}) {
        const QImage light(folder + u"/"_s + shot + u"-zh-light.png"_s);
        const QImage dark(folder + u"/"_s + shot + u"-zh-dark.png"_s);
        ASSERT_FALSE(light.isNull()) << shot.toStdString();
        ASSERT_FALSE(dark.isNull()) << shot.toStdString();
        EXPECT_EQ(light.size(), QSize(1000, 800));
        EXPECT_NE(light.pixelColor(500, 10), dark.pixelColor(500, 10)) << shot.toStdString();
        EXPECT_FALSE(QImage(folder + u"/"_s + shot + u"-en-light.png"_s).isNull()) << shot.toStdString();
    }
    for (const QString& page : {u"general"_s, u"general-capturing"_s, u"recording-top"_s, u"recording-meeting"_s,
                                u"recording-voices"_s, u"recording-languages"_s, u"templates"_s, u"template-editor"_s,
                                u"about"_s, u"notices"_s}) {
        for (const QSize size : {QSize(860, 560), QSize(1280, 800)}) {
            const QString stem = folder + u"/page-"_s + page + u"-"_s + QString::number(size.width()) + u"x"_s +
                                 QString::number(size.height());
            for (const QString& look : {u"-zh-light"_s, u"-zh-dark"_s, u"-en-light"_s, u"-en-dark"_s}) {
                const QImage image(stem + look + u".png"_s);
                EXPECT_EQ(image.size(), size) << (stem + look).toStdString();
            }
        }
    }
}
