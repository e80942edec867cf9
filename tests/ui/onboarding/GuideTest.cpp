// The first-run guide: where it opens, when it counts an AI service as
// connected, the three steps walked by keyboard over a private PulseAudio
// daemon and bus with its AI step against a language-model service on
// 127.0.0.1, and the help page showing it again in the main window.
#include "OnboardingFixture.h"
#include "ui/settings/SettingsFixture.h"

#include "NotificationServer.h"
#include "PackageKitStandIn.h"
#include "ai/ProviderProfile.h"
#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "core/AppPaths.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/speech/SpeechEngine.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "support/EveryLook.h"
#include "support/ModelPeer.h"
#include "support/Need.h"
#include "ui/help/HelpPane.h"
#include "ui/help/HelpRows.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/PermissionRows.h"
#include "ui/onboarding/SpotlightCenter.h"
#include "ui/settings/UnsavedQuestion.h"

#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/hotkeys/XServer.h"
#include "support/ScopedEnv.h"
#include "support/ShotFolder.h"
#include "ui/kit/Theme.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>

// The QML modules are linked in as static plugins. Without these imports nothing refers to them,
// and the engine could not find their types when the tests load the views.
Q_IMPORT_QML_PLUGIN(Orlatch_GuidePlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_HelpPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;
using onboardingtest::ViewWindow;

namespace {

TEST(Onboarding, CountsAProfileConnectedWithAModelAndAWayIn)
{
    ProviderProfile remote = ProviderProfile::custom();
    remote.baseURL = u"https://api.example.test/v1"_s;
    remote.model = u"m-1"_s;
    ProviderProfile nearby = remote;
    nearby.baseURL = u"http://127.0.0.1:8080/v1"_s;
    ProviderProfile unnamed = remote;
    unnamed.model.clear();
    const ProviderProfile local = ProviderProfile::localAI();
    const struct {
        const char* what;
        ProviderProfile profile;
        QString key;
        bool localReady;
        bool expected;
    } cases[] = {
        {"a key and a model", remote, u"sk-1"_s, false, true},
        {"no key", remote, {}, false, false},
        {"no key needed on this machine", nearby, {}, false, true},
        {"no model", unnamed, u"sk-1"_s, false, false},
        {"the local AI, its model ready", local, {}, true, true},
        {"the local AI, its model not there", local, {}, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Onboarding::usable(c.profile, c.key, c.localReady), c.expected) << c.what;
}

// A relaunch's onboardResume goes before onboardStep, and the result is kept within the steps 0 to
// 2. So resume 1 with step 2 opens at 1, resume 7 opens at 2, and step -3 opens at 0.
TEST(Onboarding, OpensAtTheStepLeftOrTheOneARelaunchAskedFor)
{
    TempHome home;
    Settings& settings = Settings::standard();
    const struct {
        const char* what;
        std::optional<qint64> resume;
        std::optional<qint64> step;
        int expected;
    } cases[] = {
        {"a first run", {}, {}, 0},
        {"left at the AI step", {}, 2, 2},
        {"after a relaunch", 1, 2, 1},
        {"out of range", 7, {}, 2},
        {"below", {}, -3, 0},
    };
    for (const auto& c : cases) {
        // The cases share one settings store, and the step a case sets stays behind, so both keys
        // are cleared before the next.
        settings.remove(u"onboardResume"_s);
        settings.remove(u"onboardStep"_s);
        if (c.resume)
            settings.set(u"onboardResume"_s, *c.resume);
        if (c.step)
            settings.set(u"onboardStep"_s, *c.step);
        EXPECT_EQ(Onboarding::resumeStep(settings), c.expected) << c.what;
        // The key is taken out as it is read. A relaunch therefore decides one opening, and later
        // ones go by onboardStep again.
        EXPECT_FALSE(settings.contains(u"onboardResume"_s)) << c.what << ": read once";
    }
}

// Gives each test its own sound daemon, message bus, notification service and speech engine, so
// the permission rows answer from these and not from the machine's desktop. A test builds an
// Onboarding from services() and permissions(), hands it to a view as its "guide" property, and
// then presses keys and reads the state back.
class GuideTest : public settingstest::SettingsFixture {
protected:
    // The engine does not take ownership of the factory, and it has to be set before the engine
    // loads anything.
    GuideTest() { engine.setNetworkAccessManagerFactory(&requests); }
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
        daemon = std::make_unique<SoundDaemon>();
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        notifications = std::make_unique<NotificationServer>(*bus);
        connection = std::make_unique<QDBusConnection>(bus->connect(u"app"_s));
        SpeechEngineSettings speechSettings;
        // The model folder is a new, empty temporary one, so no speech model is found unless a
        // test puts one there.
        speechSettings.modelRoot = models.path();
        speech = makeSpeechEngine(speechSettings);
        // The standard services are shared by the whole process. A new Recorder for each test
        // keeps one test's recording state out of the next.
        AppServices::standard().recorder = std::make_shared<Recorder>();
    }
    void TearDown() override
    {
        // SetUp can end before the connection is made, and TearDown still runs then, so the
        // pointer may be null here.
        if (connection)
            QDBusConnection::disconnectFromBus(connection->name());
    }

    // Call it after SetUp has finished: it dereferences the connection and the speech engine. The
    // result points into the fixture and must not outlive it. Asking for a relaunch counts up
    // relaunches instead of restarting the process, and there are no sound settings to open.
    PermissionServices permissions()
    {
        PermissionServices s;
        s.settings = &settings;
        s.bus = *connection;
        s.speech = &speech->assets();
        s.soundSettingsAvailable = [] { return false; };
        s.copyText = [](const QString&) {};
        s.relaunch = [this] { ++relaunches; };
        return s;
    }

    // Members are destroyed from the last to the first, so the order here carries meaning. The
    // connection and the notification service go before the bus they use, and the speech engine
    // goes before its model folder.
    std::unique_ptr<SoundDaemon> daemon;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<NotificationServer> notifications;
    std::unique_ptr<QDBusConnection> connection;
    QTemporaryDir models;
    std::unique_ptr<SpeechEngine> speech;
    canaries::RequestLog requests;  // before the engine, which it outlives
    QQmlEngine engine;
    // How often the guide asked for a relaunch, counted by the callback in permissions().
    int relaunches = 0;
};

// Types into a field as the user does: focus, select all, the characters.
void typeInto(ViewWindow& view, const QString& name, const QString& text)
{
    // The ASSERT leaves this helper and not the test that called it; a missing field is recorded
    // as a failure while the caller goes on.
    QQuickItem* at = view.await(name);
    ASSERT_TRUE(at);
    at->forceActiveFocus();
    QTest::keyClick(&view.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view.window(), Qt::Key_Backspace);
    // The character travels as the event's text with an unknown key code, so signs such as ":" or
    // "/" need no key of their own.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, &view.window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Tabs to the control, as the keyboard does; false when it never takes the focus.
bool tabTo(ViewWindow& view, QQuickItem* control)
{
    // The limit of 60 presses ends the walk when Tab goes round without reaching the control. A
    // control that has the focus already gets no press, and a null one gives false.
    for (int i = 0; i < 60 && control && !control->hasActiveFocus(); ++i)
        view.key(Qt::Key_Tab);
    return control && control->hasActiveFocus();
}

TEST_F(GuideTest, AFirstRunWalksTheStepsAndConnectsAnAIService)
{
    // Chosen for the model row: it has no speech model here, which gives the "unsupported" state
    // checked further down.
    settings.set(RecordingPrefs::Keys::locale, u"zh-CN"_s);
    Onboarding guide(AppModel::shared(), services(), permissions());
    int ended = 0;
    QObject::connect(&guide, &Onboarding::done, [&] { ++ended; });
    ViewWindow view(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Guide/OnboardingView.qml"_s),
                    {{u"guide"_s, QVariant::fromValue<QObject*>(&guide)}}, {1000, 800});
    // Keys go to the item with the focus, so the guide has to hold it before the first press.
    view.root()->forceActiveFocus();

    ASSERT_TRUE(view.await(u"guide.welcome"_s));
    EXPECT_EQ(view.await(u"guide.stepText"_s)->property("text").toString(), u"第 1 步，共 3 步"_s);
    view.key(Qt::Key_Return);
    ASSERT_EQ(guide.step(), 1);

    // The permission step: the rows as the private daemon and bus answer.
    ASSERT_TRUE(view.await(u"guide.permissions"_s));
    ASSERT_TRUE(guide.permissions());
    // This reference is good while the permission step shows. The list is gone once the guide is
    // at step 2, so rows must not be used after that.
    PermissionRows& rows = guide.permissions()->rows();
    // The rows ask the daemon and the bus and are answered later. Reading granted while a row is
    // still checking would test nothing.
    ASSERT_TRUE(onboardingtest::waitFor([&] {
        return !rows.row(u"mic"_s)->checking && !rows.row(u"notify"_s)->checking && !rows.row(u"sound"_s)->checking;
    }));
    EXPECT_TRUE(rows.row(u"mic"_s)->granted);
    EXPECT_TRUE(rows.row(u"notify"_s)->granted);
    EXPECT_TRUE(rows.row(u"sound"_s)->granted);
    EXPECT_TRUE(view.await(u"permission.mic"_s));
    EXPECT_TRUE(view.await(u"permission.model"_s));
    EXPECT_EQ(guide.permissions()->modelState(), u"unsupported"_s) << "zh-CN has no model on this system";

    // A session that cannot record the screen: the switch asks for the fix, then offers the relaunch.
    EXPECT_TRUE(rows.row(u"screen"_s)->granted == (qEnvironmentVariable("XDG_SESSION_TYPE") != u"wayland"_s
                                                    && !qEnvironmentVariableIsEmpty("DISPLAY")));
    QQuickItem* screen = view.await(u"permission.screen.switch"_s);
    view.key(Qt::Key_Tab);
    view.key(Qt::Key_Tab);
    ASSERT_TRUE(screen->hasActiveFocus()) << "the close button, then the first row's switch";
    view.key(Qt::Key_Space);
    // Which way this goes depends on the session running the test. Under X11 with a display the
    // row is granted already and there is no relaunch to offer; under Wayland, or with no DISPLAY,
    // the whole path is walked.
    if (!rows.row(u"screen"_s)->granted) {
        ASSERT_TRUE(view.await(u"permission.relaunch"_s));
        view.key(Qt::Key_Tab);
        ASSERT_TRUE(view.item(u"permission.relaunch"_s)->hasActiveFocus());
        view.key(Qt::Key_Space);
        EXPECT_EQ(relaunches, 1);
        // The relaunch stores the step to come back to, here 1 for the permissions, which
        // resumeStep() reads at the next start.
        EXPECT_EQ(settings.integerValue(u"onboardResume"_s, 0), 1);
    }
    // Where the focus stands depends on the branch above, so the button is looked for with Tab and
    // not by a fixed number of presses.
    ASSERT_TRUE(tabTo(view, view.await(u"guide.right"_s)));
    view.key(Qt::Key_Return);
    ASSERT_EQ(guide.step(), 2);
    ASSERT_TRUE(view.await(u"guide.provider"_s));
    EXPECT_FALSE(guide.permissions()) << "the list lives while its step shows";
    view.key(Qt::Key_Escape);
    EXPECT_EQ(ended, 1) << "Esc ends the guide at any step";
}

TEST_F(GuideTest, TheAIStepConnectsAProfileInTheSettingsForm)
{
    ModelPeer peer([](const ModelExchange&) { return ModelAnswer::of(u"可以"_s); });
    // With a key required, a successful connection shows that the key typed into the form was the
    // one sent.
    peer.requireKey(u"sk-guide-4711"_s);
    // The guide reads its step when it is built, so this comes first. Here and in other tests it
    // leads straight to the AI step.
    settings.set(u"onboardStep"_s, 2);
    Onboarding guide(AppModel::shared(), services(), permissions());
    int ended = 0;
    QObject::connect(&guide, &Onboarding::done, [&] { ++ended; });
    ViewWindow view(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Guide/OnboardingView.qml"_s),
                    {{u"guide"_s, QVariant::fromValue<QObject*>(&guide)}}, {1000, 800});
    view.root()->forceActiveFocus();
    ASSERT_TRUE(view.await(u"guide.provider"_s));
    EXPECT_FALSE(guide.connected());
    EXPECT_TRUE(view.await(u"guide.openAISettings"_s));

    // DeepSeek from the list, reached with Tab and taken with Space.
    const int deepseek = 4;
    // The number is the preset's place in the list and part of the button's object name. Other
    // tests use the same one as guide.preset.4 and addProfile(4), so a change in the order of the
    // presets touches them all.
    ASSERT_TRUE(tabTo(view, view.await(u"guide.preset."_s + QString::number(deepseek))));
    view.key(Qt::Key_Space);
    ASSERT_TRUE(guide.editor());
    ASSERT_TRUE(view.await(u"profileEditor"_s));
    EXPECT_FALSE(view.item(u"editor.delete"_s)) << "nothing to delete here";
    // Taking a preset adds the profile to the store at once, before anything is typed; what it
    // still lacks is the key.
    EXPECT_EQ(store.profiles().size(), 1);
    EXPECT_FALSE(guide.connected()) << "no key yet";

    // Replaces the preset's address, so the connection test goes to the peer on this machine. The
    // preset's own text is cleared by typeInto first.
    typeInto(view, u"editor.baseURL"_s, peer.base() + u"/v1"_s);
    typeInto(view, u"editor.model"_s, u"deepseek-chat"_s);
    typeInto(view, u"editor.key"_s, u"sk-guide-4711"_s);
    view.key(Qt::Key_Return);
    EXPECT_EQ(ended, 0) << "Return in a text field is the field's";
    ASSERT_TRUE(tabTo(view, view.await(u"editor.test"_s)));
    view.key(Qt::Key_Space);
    // The request is answered through the event loop, so the result is waited for. The text then
    // repeats what the peer replied, which shows the answer came from it.
    ASSERT_TRUE(onboardingtest::waitFor([&] { return guide.editor()->hasTestResult(); }));
    EXPECT_EQ(view.await(u"editor.testResult"_s)->property("text").toString(), u"连接成功，模型回复：可以"_s);
    // The test that connected saved what was typed, as the step's text says: no 保存 to find.
    ASSERT_TRUE(onboardingtest::waitFor([&] { return guide.connected(); }, 30'000));
    // A disabled save button means the form has nothing left to store. The key is then looked for
    // under the profile's id in the key store, and the model in the profile itself.
    EXPECT_FALSE(view.await(u"editor.save"_s)->isEnabled());
    EXPECT_EQ(keys.apiKey(store.profiles().front().id), u"sk-guide-4711"_s);
    // U+2068 and U+2069 isolate the two names, so a name written from right to left cannot reorder
    // the text around it. They are part of the string and have to be in the comparison.
    EXPECT_EQ(guide.connectedText(), u"已接好：\u2068DeepSeek\u2069 · \u2068deepseek-chat\u2069"_s);
    EXPECT_TRUE(view.await(u"guide.connected"_s));
    EXPECT_EQ(store.active()->model, u"deepseek-chat"_s);

    // The button that led from step to step is the one that ends the guide at the last step.
    QQuickItem* start = view.await(u"guide.right"_s);
    ASSERT_TRUE(tabTo(view, start));
    EXPECT_EQ(start->property("text").toString(), u"开始使用"_s);
    view.key(Qt::Key_Return);
    EXPECT_EQ(ended, 1);
}

// Ending the guide (its button, ×, Esc) with the form's changes not saved asks first:
// 保存 stores them and ends it, 不保存 ends it with nothing stored, 取消 stays.
TEST_F(GuideTest, EndingTheGuideWithTheFormUnsavedAsksFirst)
{
    const struct {
        const char* what;
        int answer;  // the button, reached from the first with Tab
        bool ends, stored;
    } cases[] = {
        {"保存", 0, true, true},
        {"不保存", 1, true, false},
        {"取消", 2, false, false},
    };
    for (const auto& c : cases) {
        // The cases share the fixture's store and settings. Clearing the profiles makes the one
        // added in this turn the front one, and the step is set again because the guide of the
        // turn before may have moved it.
        store.setProfiles({});
        settings.set(u"onboardStep"_s, 2);
        Onboarding guide(AppModel::shared(), services(), permissions());
        int ended = 0;
        QObject::connect(&guide, &Onboarding::done, [&] { ++ended; });
        ViewWindow view(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Guide/OnboardingView.qml"_s),
                        {{u"guide"_s, QVariant::fromValue<QObject*>(&guide)}}, {1000, 800});
        view.root()->forceActiveFocus();
        ASSERT_TRUE(tabTo(view, view.await(u"guide.preset.4"_s))) << c.what;
        view.key(Qt::Key_Return);
        ASSERT_TRUE(view.await(u"profileEditor"_s));
        // One changed field is enough to make the form unsaved. The key is used because its
        // storing can be read back on its own.
        typeInto(view, u"editor.key"_s, u"sk-typed-1"_s);
        ASSERT_TRUE(tabTo(view, view.await(u"guide.right"_s)));  // out of the text field, whose Escape it is
        view.key(Qt::Key_Escape);
        // The question takes the place of ending: done is not sent until it is answered.
        ASSERT_TRUE(onboardingtest::waitFor([&] { return guide.unsaved().asking(); })) << c.what;
        EXPECT_EQ(ended, 0) << c.what << ": nothing ends before the answer";
        EXPECT_EQ(guide.unsaved().title(), u"「\u2068DeepSeek\u2069」有改动还没保存"_s);
        EXPECT_EQ(guide.unsaved().buttons(), (QStringList{u"保存"_s, u"不保存"_s, u"取消"_s}));
        // The first button has the focus when the question opens, so the answer's number is also
        // the number of Tabs. 取消 is 2: two Tabs, then Space presses it.
        for (int i = 0; i < c.answer; ++i)
            view.key(Qt::Key_Tab);
        view.key(Qt::Key_Space);
        // Waits for the question to close and, where the guide should end, for done as well. For
        // 取消 the second half already holds, so the closing decides.
        ASSERT_TRUE(onboardingtest::waitFor([&] { return !guide.unsaved().asking() && (ended > 0) == c.ends; }))
            << c.what;
        // The profile was added when the preset was taken and is there after each answer. What the
        // answer decides is whether the typed key reached the key store.
        EXPECT_EQ(keys.apiKey(store.profiles().front().id), c.stored ? u"sk-typed-1"_s : QString()) << c.what;
        if (!c.ends) {
            EXPECT_TRUE(guide.editor() && guide.editor()->dirty()) << c.what << ": still there to finish";
        }
    }
}

// The whole guide by Tab and Return alone: each Return acts once, so each step is
// visited in turn and the chosen service is added and saved once.
TEST_F(GuideTest, ReturnAloneWalksEachStepOnceAndSavesOneProfile)
{
    settings.set(RecordingPrefs::Keys::locale, u"zh-CN"_s);
    Onboarding guide(AppModel::shared(), services(), permissions());
    // Starts with the step the guide opens at, since stepChanged reports later ones. A Return that
    // acted twice would show as an extra entry here or as a second profile in the store.
    QList<int> steps{guide.step()};
    QObject::connect(&guide, &Onboarding::stepChanged, [&] { steps.append(guide.step()); });
    int ended = 0;
    QObject::connect(&guide, &Onboarding::done, [&] { ++ended; });
    ViewWindow view(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Guide/OnboardingView.qml"_s),
                    {{u"guide"_s, QVariant::fromValue<QObject*>(&guide)}}, {1000, 800});
    view.root()->forceActiveFocus();
    ASSERT_TRUE(view.await(u"guide.welcome"_s));

    // Goes to the button by Tab at each step, then waits for the step itself before the next
    // press, so that one Return is matched with one move.
    for (const int next : {1, 2}) {
        ASSERT_TRUE(tabTo(view, view.await(u"guide.right"_s)));
        view.key(Qt::Key_Return);
        ASSERT_TRUE(onboardingtest::waitFor([&] { return guide.step() == next; })) << "to step " << next;
    }
    ASSERT_TRUE(view.await(u"guide.provider"_s));
    ASSERT_TRUE(tabTo(view, view.await(u"guide.preset.4"_s)));
    view.key(Qt::Key_Return);
    ASSERT_TRUE(view.await(u"profileEditor"_s));
    EXPECT_EQ(store.profiles().size(), 1) << "one service added";
    typeInto(view, u"editor.model"_s, u"deepseek-chat"_s);
    typeInto(view, u"editor.key"_s, u"sk-guide-4711"_s);
    // Saves without testing the connection. The address stays the preset's own, and nothing here
    // asks the service: a key and a model are enough for connected(), by the rule usable() keeps.
    ASSERT_TRUE(tabTo(view, view.await(u"editor.save"_s)));
    view.key(Qt::Key_Return);
    ASSERT_TRUE(onboardingtest::waitFor([&] { return guide.connected(); }, 30'000));
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.profiles().front().model, u"deepseek-chat"_s);

    ASSERT_TRUE(tabTo(view, view.await(u"guide.right"_s)));
    view.key(Qt::Key_Return);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(steps, (QList<int>{0, 1, 2})) << "each step once, none skipped";
}

// The AI step with a service named with canaries in use: its name and model, and
// every popup of the guide, drawn as written.
TEST_F(GuideTest, TheAIStepDrawsAServiceNamedWithCanariesAsWritten)
{
    store.setProfiles(canaries::profiles());
    // The profile has to be the selected one, since connected() and its text speak of the service
    // in use.
    store.select(store.profiles().front().id);
    settings.set(u"onboardStep"_s, 2);
    Onboarding guide(AppModel::shared(), services(), permissions());
    ViewWindow view(engine, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Guide/OnboardingView.qml"_s),
                    {{u"guide"_s, QVariant::fromValue<QObject*>(&guide)}}, {1000, 800});
    ASSERT_TRUE(view.await(u"guide.provider"_s));
    ASSERT_TRUE(onboardingtest::waitFor([&] { return guide.connected(); }));
    // The request log is also the engine's network factory, so a picture fetched because a name
    // was read as markup would pass through it.
    canaries::expectCanariesPlain(view.window(), view.root(), requests, {canaries::markup, canaries::remoteImage});
}

TEST_F(GuideTest, TheLocalAICountsAsConnectedOnceItsModelIsReady)
{
    // Stands in for a downloaded model. The file is stretched to the size the spec names with no
    // content written, which is enough for isReady(). It is closed before the model object looks
    // at it.
    QDir().mkpath(chatSpec.folder());
    QFile installed(chatSpec.modelFile());
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly) && installed.resize(chatSpec.fileBytes));
    installed.close();
    // Declared before the guide, which gets its address through the services, so it is destroyed
    // after the guide.
    LocalAIModel ready(chatSpec, store, chatServer);
    ASSERT_TRUE(ready.isReady());
    store.setProfiles({ProviderProfile::localAI()});
    store.select(ProviderProfile::localAIID());
    SettingsServices with = services();
    with.chatModel = &ready;
    Onboarding guide(AppModel::shared(), with, permissions());
    // Nothing is typed and no key is given; the ready model alone makes the selected local service
    // count.
    EXPECT_TRUE(onboardingtest::waitFor([&] { return guide.connected(); }, 5000));
}

TEST_F(GuideTest, TheHelpPageShowsTheGuideAgainOverTheMainWindow)
{
    MainCommands commands(nullptr);
    Alert alert;
    MainViewModel main(AppModel::shared(), settings, alert);
    // Both sets of services are handed over before the window loads, since the guide and the help
    // page are built from them.
    main.setGuideServices(services(), permissions());
    HelpServices help;
    help.settings = &settings;
    main.setHelpServices(help);
    // Ends the first-run guide before the window exists, so that the guide seen later can only
    // have come from the help page.
    main.finishGuide();
    // Declared after the objects its window is bound to, so the engine and its QML go first.
    QQmlApplicationEngine app;
    app.setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                              {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&main))}});
    app.load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
    ASSERT_EQ(app.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(app.rootObjects().constFirst());
    ASSERT_TRUE(window);
    // Walks the visual tree from the window's content and takes the first match that is visible. A
    // hidden page counts as not there, which lets the same search prove both that the guide shows
    // and that it is gone. The std::function is there because a lambda cannot call itself by name.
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
    EXPECT_FALSE(find(u"guide"_s));
    // Marks the recording hint as seen, so that the check after the click can tell that reopening
    // the guide cleared it.
    settings.set(SpotlightIDs::seenKey(SpotlightID::recordTips), true);

    AppModel::shared().setRoute(Route::help());
    ASSERT_TRUE(onboardingtest::waitFor([&] { return find(u"help.reopenGuide"_s) != nullptr; }));
    QQuickItem* reopen = find(u"help.reopenGuide"_s);
    // The click goes to the button's centre in window coordinates and not to the item itself. It
    // works only if the button is really on screen with nothing over it.
    const QPoint centre = reopen->mapToScene(QPointF(reopen->width() / 2, reopen->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(onboardingtest::waitFor([&] { return find(u"guide.welcome"_s) != nullptr; }));
    EXPECT_TRUE(main.guideDue());
    EXPECT_FALSE(settings.boolValue(SpotlightIDs::seenKey(SpotlightID::recordTips), false))
        << "the hints come again too";

    // On the welcome step there is no form with changes, so Esc ends the guide without a question.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(onboardingtest::waitFor([&] { return !find(u"guide"_s); }));
    EXPECT_FALSE(main.guideDue());
    EXPECT_TRUE(find(u"help"_s)) << "back on the help page";
}

// The help page's questions open one at a time (the first when it opens); each of
// the four answers with an action does it; the step card and the shortcut rows
// follow the hot keys as they change; and its texts say true things of the ways
// to connect an AI service.
TEST_F(GuideTest, TheHelpPagesAnswersActAndItsShortcutsFollowTheHotKeys)
{
    // The hot keys grabbed on an X server of the test's own.
    XServer display;
    ASSERT_TRUE(display.isRunning());
    // Declared before the app model, which uses it, and after the display it grabs on, so that
    // they are taken down in the opposite order.
    HotKeyGrabber grabber(display.display());
    // appServices() picks the grabber up from this fixture pointer. It is cleared right after, so
    // no later set of services gets the address of a local object.
    hotKeyGrabber = &grabber;
    AppModel app(library, appServices());
    hotKeyGrabber = nullptr;
    app.registerHotKeys();
    int soundSettings = 0, support = 0;
    QStringList folders;
    // Hides the fixture's services() for the rest of this test. Its callbacks count calls or
    // collect folders, so the answers' actions can be checked without opening anything on the
    // desktop.
    HelpServices services;
    services.settings = &settings;
    services.soundSettingsAvailable = [] { return true; };
    services.openSoundSettings = [&] { ++soundSettings; };
    services.openFolder = [&](const QString& folder) { folders.append(folder); };
    services.contactSupport = [&] { ++support; };
    HelpPane help(app, services);
    // Reads the open state through the model's role, as a view does, so it also covers the data()
    // path. The ids come back in list order.
    const auto openQuestions = [&] {
        QStringList out;
        for (int i = 0; i < help.questions().rowCount(); ++i)
            if (help.questions().data(help.questions().index(i), HelpQuestions::openRole).toBool())
                out.append(help.questions().questions()[i].id);
        return out;
    };
    EXPECT_EQ(openQuestions(), QStringList{u"setup"_s});
    help.toggle(u"privacy"_s);
    EXPECT_EQ(openQuestions(), QStringList{u"privacy"_s}) << "opening one closes the other";
    // Toggling the open question closes it and opens no other, so there may be none open.
    help.toggle(u"privacy"_s);
    EXPECT_EQ(openQuestions(), QStringList());
    help.toggle(u"setup"_s);
    EXPECT_EQ(openQuestions(), QStringList{u"setup"_s});

    // The four actions, each with its label.
    QStringList withAction;
    for (const HelpQuestions::Question& q : help.questions().questions())
        if (!q.action.isEmpty())
            withAction.append(q.id);
    EXPECT_EQ(withAction, (QStringList{u"setup"_s, u"noSound"_s, u"privacy"_s, u"report"_s}));
    // Starts from another page, so that the settings route afterwards is the action's doing. The
    // action also stores "ai" as the settings page to show.
    app.setRoute(Route::record());
    help.runAction(u"setup"_s);
    EXPECT_EQ(settings.string(u"settingsPage"_s), u"ai"_s);
    EXPECT_EQ(app.route(), Route::settings());
    help.runAction(u"noSound"_s);
    EXPECT_EQ(soundSettings, 1);
    help.runAction(u"privacy"_s);
    EXPECT_EQ(folders, QStringList{AppPaths::root()});
    help.runAction(u"report"_s);
    EXPECT_EQ(support, 1);
    services.soundSettingsAvailable = [] { return false; };
    // A second pane is needed to see the other case: with no sound settings to open, its second
    // question carries no action.
    HelpPane withoutSoundSettings(app, services);
    EXPECT_TRUE(withoutSoundSettings.questions().questions()[1].action.isEmpty()) << "no button to nothing";

    // The hot keys: step card 2 and the first two shortcut rows follow them.
    const HotKeyCombo markKey = *HotKeyCombo::fromKeyPress(Qt::Key_F6, Qt::ControlModifier);
    // fromKeyPress() gives an optional that is dereferenced at once, so the presses chosen here
    // must be ones it accepts as a hot key.
    const HotKeyCombo recordKey = *HotKeyCombo::fromKeyPress(Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(app.setHotKey(markKey, AppModel::HotKeyRole::mark));
    ASSERT_TRUE(app.setHotKey(recordKey, AppModel::HotKeyRole::record));
    // The pane was built before the keys changed, so these rows show that it follows the model.
    // The record key stands in the first shortcut row and the mark key in the second, the other
    // way round from the order they were set in.
    EXPECT_EQ(help.steps().rows()[1][1], u"听到重点按 "_s + markKey.displayText());
    EXPECT_EQ(help.shortcuts().rows()[0][1], recordKey.displayText());
    EXPECT_EQ(help.shortcuts().rows()[1][1], markKey.displayText());
    EXPECT_EQ(help.shortcuts().rows().size(), 10);
    // Lets go of the grabs while the grabber and its X server still exist.
    app.unregisterHotKeys();

    // Connecting: what the form does (a test that connects saves), and the local model's need.
    const QString setup = help.questions().questions()[0].answer;
    // The answer promises that a successful test also saves, which is the behaviour the AI step's
    // test checks in the form.
    EXPECT_TRUE(setup.contains(u"点「测试连接」：连接成功就保存好了"_s)) << setup.toStdString();
    EXPECT_TRUE(setup.contains(u"llama-server"_s)) << setup.toStdString();
    EXPECT_FALSE(setup.contains(u"最省事"_s));
}

// The main window for pictures: the guide over it, the hints, the help page.
class MainWindowShot {
public:
    // The checks are EXPECTs because a gtest ASSERT returns, which a constructor does not allow.
    // If the window fails to load, window() is null, and the caller has to check that before going
    // on.
    MainWindowShot(GuideTest& test, MainViewModel& main)
    {
        app_.setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands_)},
                                   {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&main))}});
        app_.load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        EXPECT_EQ(app_.rootObjects().size(), 1);
        window_ = qobject_cast<QQuickWindow*>(app_.rootObjects().value(0));
        EXPECT_TRUE(window_);
        if (window_) {
            // GuideLook compares the pictures with this size, 1100 by 760, so the two change
            // together.
            window_->resize(1100, 760);
            window_->show();
            // The window has to be exposed before its content can be grabbed, and active for the
            // focus to be drawn.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window_, 30'000));
            window_->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_, 30'000));
        }
        Q_UNUSED(test)
    }
    // The same search as in the help page's test, giving null when there is no window.
    QQuickItem* find(const QString& name)
    {
        std::function<QQuickItem*(QQuickItem*)> in = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && at->isVisible())
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = in(child))
                    return found;
            return nullptr;
        };
        return window_ ? in(window_->contentItem()) : nullptr;
    }
    bool await(const QString& name) { return onboardingtest::waitFor([&] { return find(name) != nullptr; }, 10'000); }
    QQuickWindow* window() { return window_; }

private:
    // Declared before the engine, so it outlives the QML bound to it. The window belongs to the
    // engine and is only pointed at here.
    MainCommands commands_{nullptr};
    QQmlApplicationEngine app_;
    QQuickWindow* window_ = nullptr;
};

// Not run by itself: the look test below runs it under its X server (pictures in the
// temporary folder's orlatch-onboarding-shots).
TEST_F(GuideTest, Shots)
{
    // The folder in the environment is what switches this test on; an ordinary run of the suite
    // skips it.
    const QString folder = qEnvironmentVariable("ORLATCH_ONBOARDING_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by GuideLook under an X server";
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    // Language and appearance are set before any window is made, so the first picture is drawn
    // with them already.
    L10n::useInterfaceLanguage(english);
    Theme::instance()->setDark(dark);
    // GuideLook builds the same endings, such as "-zh-light.png", to find the pictures.
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;
    settings.set(RecordingPrefs::Keys::locale, u"en-US"_s);
    // Links the system's English model into the test's empty model folder, so the first permission
    // picture can show a model that is there.
    QFile::link(u"/usr/share/pocketsphinx/model/en-us"_s, models.filePath(u"en-us"_s));

    AppModel::shared().setRoute(Route::record());
    Alert alert;
    MainViewModel main(AppModel::shared(), settings, alert);
    main.setGuideServices(services(), permissions());
    HelpServices help;
    help.settings = &settings;
    main.setHelpServices(help);
    MainWindowShot shot(*this, main);
    ASSERT_TRUE(shot.window());
    // The ASSERTs leave this lambda and not the test: a picture that fails is recorded, and the
    // next ones are still taken.
    const auto shoot = [&](const QString& name) {
        QTest::qWait(400);  // a few frames: fades, layout and fonts have settled
        const QImage image = shot.window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(folder + u"/"_s + name + suffix));
    };
    // Tells when the permission step can be drawn without rows in mid-check. It is false while
    // there is no guide or no list, and it waits for the model's state as well as for the rows.
    const auto rowsAnswered = [&] {
        PermissionList* list = main.guide() ? main.guide()->permissions() : nullptr;
        if (!list)
            return false;
        for (const auto& row : list->rows().rows())
            if (row.checking)
                return false;
        return list->modelState() != u"checking"_s;
    };

    ASSERT_TRUE(main.guideDue());
    ASSERT_TRUE(shot.await(u"guide.welcome"_s));
    shoot(u"guide-welcome"_s);
    // Drives the guide by its methods and not by keys, since this test is after the pictures; the
    // walk by keyboard has its own tests.
    main.guide()->next();
    ASSERT_TRUE(shot.await(u"guide.permissions"_s));
    ASSERT_TRUE(onboardingtest::waitFor(rowsAnswered));
    shoot(u"guide-permissions-granted"_s);

    // No microphone, no notification service, a Wayland session, no installer for the model.
    main.guide()->back();
    // Taking the service off the bus, unloading the daemon's microphone and deleting the model's
    // link are done while the guide is back at the welcome step. The list made by the next next()
    // then finds them gone.
    notifications.reset();
    ASSERT_TRUE(daemon->pactl({u"unload-module"_s, u"module-remap-source"_s}));
    // Removes the link in the test's folder; the system's model stays.
    QFile::remove(models.filePath(u"en-us"_s));
    {
        // These hold just while the rows are made and answered, and the block's end puts the
        // environment back.
        const ScopedEnv type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
        main.guide()->next();
        ASSERT_TRUE(onboardingtest::waitFor(rowsAnswered));
    }
    // Fetched again after the step was left and entered, because the earlier list was dropped with
    // its step.
    PermissionList* list = main.guide()->permissions();
    ASSERT_FALSE(list->rows().row(u"mic"_s)->granted);
    list->act(u"screen"_s);
    // The command the row offers arrives later, so the picture waits until it is no longer empty.
    list->act(u"notify"_s);
    ASSERT_TRUE(onboardingtest::waitFor([&] { return !list->rows().row(u"notify"_s)->command.isEmpty(); }));
    shoot(u"guide-permissions-missing"_s);
    // No installer is on the private bus yet, so this attempt fails, and the picture shows what
    // the row offers then.
    list->installModel();
    ASSERT_TRUE(onboardingtest::waitFor([&] { return list->modelState() == u"failed"_s; }));
    // Scrolls to the end of the step. Content shorter than the area would give a negative
    // position, which max() turns into 0.
    if (QQuickItem* area = shot.find(u"guide.stepArea"_s))
        area->setProperty("contentY", std::max(0.0, area->property("contentHeight").toDouble() - area->height()));
    shoot(u"guide-permissions-apt"_s);
    {
        // An installer that takes the request and holds back its answer, so the list stays in the
        // middle of installing while the picture is taken. It leaves the bus at the end of the
        // block.
        PackageKitStandIn slow(*bus, [](const QStringList&) { return QString(); });
        slow.holdAnswers(true);
        list->installModel();
        ASSERT_TRUE(onboardingtest::waitFor([&] { return slow.asked().size() == 1; }));
        shoot(u"guide-permissions-installing"_s);
    }

    // The AI step: empty, a profile being connected, connected.
    ModelPeer peer([english](const ModelExchange&) { return ModelAnswer::of(english ? u"OK"_s : u"可以"_s); });
    main.guide()->next();
    ASSERT_TRUE(shot.await(u"guide.provider"_s));
    shoot(u"guide-provider"_s);
    main.guide()->addProfile(4);
    ASSERT_TRUE(shot.await(u"profileEditor"_s));
    ProfileEditor* editor = main.guide()->editor();
    editor->setBaseURL(peer.base() + u"/v1"_s);
    editor->setModel(u"deepseek-chat"_s);
    editor->setKey(u"sk-shot-1234567"_s);
    // The result is drawn first with the form still open; saving and waiting for connected() come
    // after that picture.
    editor->test();
    ASSERT_TRUE(onboardingtest::waitFor([&] { return editor->hasTestResult(); }));
    if (QQuickItem* area = shot.find(u"guide.stepArea"_s))
        area->setProperty("contentY", std::max(0.0, area->property("contentHeight").toDouble() - area->height()));
    shoot(u"guide-provider-editor"_s);
    editor->save();
    ASSERT_TRUE(onboardingtest::waitFor([&] { return main.guide()->connected(); }, 30'000));
    if (QQuickItem* area = shot.find(u"guide.stepArea"_s))
        area->setProperty("contentY", 0);
    shoot(u"guide-provider-connected"_s);

    // The guide ended: the record page's hint, then the help page.
    main.guide()->finish();
    // The hint on the record page is waited for after the guide is no longer due, since the guide
    // lies over that page.
    ASSERT_TRUE(onboardingtest::waitFor([&] { return !main.guideDue(); }));
    AppModel::shared().setRoute(Route::record());
    ASSERT_TRUE(shot.await(u"spotlight.bubble"_s));
    shoot(u"spotlight-hint"_s);
    // Closes the hint so that it does not lie over the help page in the next picture.
    SpotlightCenter::shared().closeActive();
    AppModel::shared().setRoute(Route::help());
    ASSERT_TRUE(shot.await(u"help.reopenGuide"_s));
    shoot(u"help"_s);
    if (QQuickItem* scroll = shot.find(u"help.scroll"_s))
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
    shoot(u"help-shortcuts"_s);
}

// Draws the pictures by running this test program again with GuideTest.Shots and its environment,
// then checks the files that come back. It looks for the right size, a difference between light
// and dark, and an English version.
TEST(GuideLook, DrawnInBothLanguagesAndAppearances)
{
    ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
    const QString folder = shotPath(u"orlatch-onboarding-shots"_s);
    // Pictures left from an earlier run are removed, so one found below was drawn by this run.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORLATCH_ONBOARDING_SHOTS"_s, folder);
    // Without these the child cannot reach the desktop's bus or take the session for Wayland, and
    // so the first permission picture can show screen recording as granted.
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.remove(u"XDG_SESSION_TYPE"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    // The first run drives the guide and the hints under the X server too, not only offscreen.
    EXPECT_EQ(drawEveryLook(env, folder, firstLookRunsAll(u"--gtest_filter=GuideTest.*:SpotlightHostTest.*"_s, u"--gtest_filter=GuideTest.Shots"_s)), "");
    // These are the names given to shoot() in the Shots test; a picture added or renamed there has
    // to follow here.
    for (const QString& shot : {u"guide-welcome"_s, u"guide-permissions-granted"_s, u"guide-permissions-missing"_s,
                                u"guide-permissions-apt"_s, u"guide-permissions-installing"_s, u"guide-provider"_s,
                                u"guide-provider-editor"_s, u"guide-provider-connected"_s, u"spotlight-hint"_s,
                                u"help"_s, u"help-shortcuts"_s}) {
        const QImage light(folder + u"/"_s + shot + u"-zh-light.png"_s);
        const QImage dark(folder + u"/"_s + shot + u"-zh-dark.png"_s);
        ASSERT_FALSE(light.isNull()) << shot.toStdString();
        ASSERT_FALSE(dark.isNull()) << shot.toStdString();
        EXPECT_EQ(light.size(), QSize(1100, 760));
        // The point is the middle of the window, 1100 / 2 by 760 / 2. If the appearance were not
        // applied, both pictures would have the same colour there.
        EXPECT_NE(light.pixelColor(550, 380), dark.pixelColor(550, 380)) << shot.toStdString();
        // For English the light picture is looked for, and just that it loads; size and colours
        // are compared on the Chinese ones.
        EXPECT_FALSE(QImage(folder + u"/"_s + shot + u"-en-light.png"_s).isNull()) << shot.toStdString();
    }
}

}  // namespace
