// The main window loaded with its real views over a central model in a
// temporary library, driven by object names with real clicks and keys; the
// series question is answered by a language-model service on 127.0.0.1.

#include "ShellFixture.h"

#include "ai/KeyFile.h"
#include "base/ShownNames.h"
#include "ai/ProviderStore.h"
#include "ask/AskJobs.h"
#include "library/SeriesStore.h"
#include "services/RecordingPrefs.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "support/FindNamed.h"
#include "support/ModelPeer.h"
#include "ui/kit/KeyboardWalk.h"
#include "ui/kit/KitQml.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/SeriesPaneModel.h"
#include "ui/main/SidebarModel.h"
#include "ui/session/SessionPane.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

// The first item under `root` of that name that is on screen (a page on its way out may hold one too).
QQuickItem* shownNamed(QQuickItem* root, const QString& name)
{
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name && root->width() > 0)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownNamed(child, name))
            return found;
    return nullptr;
}

// Whether a text item under `root` shows `text` as its characters: plain text,
// as wide as the characters are (markup drawn as markup is far narrower).
bool showsLiterally(QQuickItem* root, const QString& text)
{
    if (root->isVisible() && root->inherits("QQuickText") && root->property("text").toString() == text) {
        const QFontMetricsF metrics(root->property("font").value<QFont>());
        return root->property("textFormat").toInt() == int(Qt::PlainText)
               && root->implicitWidth() >= 0.9 * metrics.horizontalAdvance(text);
    }
    for (QQuickItem* child : root->childItems())
        if (showsLiterally(child, text))
            return true;
    return false;
}

// A recorder that counts what it was asked to start.
class CountingRecorder : public FakeRecorder {
public:
    int starts = 0;
    QCoro::Task<> start(RecordingKind, bool, std::optional<QString>, ScreenMode, QString,
                        std::optional<QString>) override
    {
        ++starts;
        co_return;
    }
};

class ShellWindowTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        recorder = counting;
        keys = std::make_unique<KeyFile>(home.path(u"keys.json"_s));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        services.ask = std::make_shared<AskJobs>();
        settings().set(u"welcomed"_s, true);
        // The record page's one-time hint, seen before: it would join the Tab walk whenever it came.
        settings().set(u"spotlight.recordTips"_s, true);
    }
    void TearDown() override
    {
        engine.reset();
        view_.reset();
        ShellFixture::TearDown();
        peer.reset();
    }

    QQuickWindow& open()
    {
        AppModel& m = make();
        view_ = std::make_unique<MainViewModel>(m, settings(), alert);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->setNetworkAccessManagerFactory(&requests);
        engine->setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                      {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view_.get()))}});
        engine->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        EXPECT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window, 30'000));
        return *window;
    }

    // The item of that name once it is on screen (waiting for lists and loaders to build it).
    QQuickItem* shown(const QString& name)
    {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                item = shownNamed(window->contentItem(), name);
                if (!item)
                    item = qobject_cast<QQuickItem*>(findNamed(window->contentItem(), name));
                return item && item->isVisible() && item->width() > 0;
            },
            5000);
        EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
        return item;
    }
    QObject* object(const QString& name)
    {
        QObject* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = findNamed(window, name)) != nullptr; }, 5000);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* item = shown(name);
        ASSERT_TRUE(item);
        // Layouts and popups settle over a few frames: click where the item has come to rest.
        const auto centreOf = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        QPointF centre = centreOf();
        int still = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QPointF now = centreOf();
                still = now == centre ? still + 1 : 0;
                centre = now;
                return still >= 5;
            },
            30'000));
        QTest::mouseClick(window, button, Qt::NoModifier, centre.toPoint());
    }
    void type(const QString& name, const QString& text)
    {
        QQuickItem* field = shown(name);
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        // Chinese arrives from the input method as committed text.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(window->activeFocusItem(), &commit);
    }
    void trigger(const QString& name) { QMetaObject::invokeMethod(object(name), "triggered"); }
    // Types into the question's field and chooses its first button.
    void confirmPrompt(const QString& text)
    {
        QQuickItem* field = shown(u"alert.field"_s);
        ASSERT_TRUE(field);
        field->setProperty("text", text);
        click(u"alert.button0"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.showing(); }, 30'000));
    }
    QString textOf(const QString& name) { return shown(name)->property("text").toString(); }

    // What a screen reader says of the item that has the keyboard.
    QString focusName() const
    {
        QQuickItem* focus = window->activeFocusItem();
        QAccessibleInterface* a = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    }
    // Presses Tab until the control of that name has the keyboard.
    bool tabTo(const QString& name)
    {
        QAccessible::setActive(true);
        for (int i = 0; i < 150 && focusName() != name; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        return focusName() == name;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window, key, modifiers); }
    bool opened(const QString& name) { return QTest::qWaitFor([&] { return object(name)->property("opened").toBool(); }, 5000); }
    bool closed(const QString& name) { return QTest::qWaitFor([&] { return !object(name)->property("visible").toBool(); }, 5000); }

    std::shared_ptr<CountingRecorder> counting = std::make_shared<CountingRecorder>();
    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;
    MainCommands commands{[] {}};
    std::unique_ptr<MainViewModel> view_;
    canaries::RequestLog requests;  // before the engine, which it outlives
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(ShellWindowTest, OpensARecordingFromTheSidebarAndSearches)
{
    const SessionMeta talk = recordingOn(0, QTime(9, 0), u"<b>x</b> 增长讲座"_s);
    library().saveTranscript({{0, 5, u"先说冷启动怎么做。"_s}}, talk.id);
    const SessionMeta other = recordingOn(1, QTime(9, 0), u"周会"_s);
    QQuickWindow& w = open();
    EXPECT_EQ(w.minimumWidth(), 860);
    EXPECT_EQ(w.minimumHeight(), 560);
    EXPECT_EQ(shown(u"sidebar"_s)->width(), 256);
    EXPECT_EQ(textOf(u"recordPane.setup"_s), QString());  // the setup frame, no header

    QQuickItem* row = shown(u"sidebar.session."_s + talk.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(findNamed(row, u"sessionItem.title"_s)->property("text").toString(), u"<b>x</b> 增长讲座"_s);
    EXPECT_EQ(findNamed(row, u"sessionItem.title"_s)->property("textFormat").toInt(), int(Qt::PlainText));
    click(u"sidebar.session."_s + talk.id);
    EXPECT_EQ(model->route(), Route::session(talk.id));
    EXPECT_TRUE(shown(u"sessionPane"_s));
    EXPECT_FALSE(model->pendingFind());

    // Ctrl+K puts the keys into the search field.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(shown(u"sidebar.search"_s)->hasActiveFocus());
    type(u"sidebar.search"_s, u"冷启动"_s);
    EXPECT_EQ(view_->sidebar().query(), u"冷启动"_s);
    EXPECT_TRUE(shown(u"sidebar.askRow"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !findNamed(window->contentItem(), u"sidebar.session."_s + other.id); }, 30'000));
    click(u"sidebar.session."_s + talk.id);
    // The open page takes the request: its find bar holds the query.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->pendingFind(); }, 30'000));
    ASSERT_TRUE(view_->sessionPane());
    EXPECT_EQ(view_->sessionPane()->find(), std::optional(u"冷启动"_s));
    EXPECT_EQ(view_->sessionPane()->tab(), SessionPane::Tab::transcript);

    click(u"sidebar.askRow"_s);
    EXPECT_EQ(model->route(), Route::askAll());
    EXPECT_EQ(shown(u"sidebar.search"_s)->property("text").toString(), QString());
    EXPECT_TRUE(shown(u"sidebar.session."_s + other.id));
}

// A search is a list of its own: it opens at its first result, wherever the library's
// list was scrolled to, and so does the library once the search ends.
TEST_F(ShellWindowTest, ASearchOpensAtItsFirstResult)
{
    std::vector<SessionMeta> talks;
    for (int day = 0; day < 30; ++day) {
        talks.push_back(recordingOn(day, QTime(9, 0), u"周会 "_s + QString::number(day)));
        library().saveTranscript({{0, 5, u"预算的事下周再说。"_s}}, talks.back().id);
    }
    open();
    QQuickItem* list = shown(u"sidebar.list"_s);
    ASSERT_TRUE(list);
    const auto showsFirst = [&](const QString& id) {
        QQuickItem* row = shownNamed(list, u"sidebar.session."_s + id);  // a row scrolled away may be gone
        return row && row->mapToItem(list, QPointF(0, 0)).y() >= 0 && row->mapToItem(list, QPointF(0, row->height())).y() <= list->height();
    };
    const auto scrollToEnd = [&] {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !showsFirst(talks.front().id); }));
    };
    scrollToEnd();
    type(u"sidebar.search"_s, u"预算"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsFirst(talks.front().id); })) << "the results open at the top";
    scrollToEnd();
    shown(u"sidebar.search"_s)->forceActiveFocus();
    press(Qt::Key_Escape);  // the search ends
    ASSERT_TRUE(view_->sidebar().query().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsFirst(talks.front().id); })) << "the library opens at its top";
}

TEST_F(ShellWindowTest, PutsARecordingIntoASeriesRenamesItAndTakesItOut)
{
    const SessionMeta meta = recordingOn(0, QTime(9, 0), u"第一讲"_s);
    open();
    click(u"sidebar.session."_s + meta.id, Qt::RightButton);
    trigger(u"seriesMenu.new"_s);
    EXPECT_EQ(textOf(u"alert.message"_s), u"新建系列"_s);
    confirmPrompt(u"  数学课 "_s);
    EXPECT_EQ(library().meta(meta.id)->series, u"数学课"_s);

    click(u"sidebar.series.数学课"_s);
    EXPECT_EQ(model->route(), Route::series(u"数学课"_s));
    EXPECT_TRUE(shown(u"seriesPane.lesson.1"_s));
    click(u"seriesPane.rename"_s);
    EXPECT_EQ(textOf(u"alert.message"_s), u"重命名系列"_s);
    EXPECT_EQ(textOf(u"alert.field"_s), u"数学课"_s);
    confirmPrompt(u"高数"_s);
    EXPECT_EQ(model->route(), Route::series(u"高数"_s));
    EXPECT_TRUE(shown(u"sidebar.series.高数"_s));
    EXPECT_EQ(shown(u"seriesPane.title"_s)->property("title").toString(), u"高数"_s);

    click(u"sidebar.session."_s + meta.id, Qt::RightButton);
    EXPECT_EQ(object(u"sidebar.seriesMenu"_s)->property("title").toString(), u"系列：\u2068高数\u2069"_s);
    trigger(u"seriesMenu.remove"_s);
    EXPECT_EQ(library().meta(meta.id)->series, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !findNamed(window->contentItem(), u"sidebar.series.高数"_s); }, 30'000));
}

TEST_F(ShellWindowTest, AsksTheSeriesAndShowsTheAnswerWithItsCitation)
{
    const SessionMeta first = recordingOn(2, QTime(9, 0), u"第一讲"_s, u"课程"_s);
    const SessionMeta second = recordingOn(1, QTime(9, 0), u"第二讲"_s, u"课程"_s);
    library().saveTranscript({{754, 760, u"第二场讲到了复习。"_s}}, second.id);
    peer = std::make_unique<ModelPeer>(
        [](const ModelExchange&) { return ModelAnswer::of(u"复习在 [第2场 00:12:34]。"_s); });
    const ProviderProfile profile = peer->profile(ProviderProfile::Kind::openAICompatible);
    providers->setProfiles({profile});
    providers->select(profile.id);
    open();
    model->setRoute(Route::series(u"课程"_s));
    click(u"chip2"_s);
    QQuickItem* field = shown(u"seriesPane.question"_s);
    ASSERT_TRUE(field);
    type(u"seriesPane.question"_s, u"哪一场讲了复习"_s);
    // While the input method is still composing, Return belongs to it: nothing is sent.
    QInputMethodEvent composing(u"fu"_s, {});
    QCoreApplication::sendEvent(window->activeFocusItem(), &composing);
    ASSERT_TRUE(field->property("inputMethodComposing").toBool());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(model->seriesAskJob(u"课程"_s));
    type(u"seriesPane.question"_s, u"？"_s);
    ASSERT_FALSE(field->property("inputMethodComposing").toBool());
    EXPECT_TRUE(peer->exchanges().empty());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->seriesAskJob(u"课程"_s).has_value(); }, 30'000));
    EXPECT_EQ(shown(u"seriesPane.question"_s)->property("text").toString(), QString()) << "emptied once asking started";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SeriesStore::askHistory(u"课程"_s).empty(); }, 10000));
    ASSERT_EQ(peer->exchanges().size(), 1u);
    EXPECT_TRUE(peer->exchanges()[0].user.contains(u"问题：哪一场讲了复习？"_s));
    EXPECT_TRUE(shown(u"seriesPane.entry.0"_s));
    EXPECT_TRUE(shown(u"seriesPane.clear"_s));

    // The citation is a link into the recording at its moment.
    const QString answer = SeriesStore::askHistory(u"课程"_s)[0].answer;
    EXPECT_TRUE(answer.contains(u"kest-open:"_s + second.id + u"@754"_s)) << answer.toStdString();
    EXPECT_TRUE(view_->seriesPane()->openLink(u"kest-open:"_s + second.id + u"@754"_s));
    EXPECT_EQ(model->route(), Route::session(second.id));
    // The recording's page takes the moment: its source card opens there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"sessionPane"_s) && !model->pendingSeek(); }, 30'000));
    ASSERT_TRUE(view_->sessionPane());
    EXPECT_EQ(view_->sessionPane()->source(), std::optional(754.0));
    (void)first;
}

// A name with markup in it is drawn as its characters in every menu, title and
// question that shows it, and nothing of it is loaded.
TEST_F(ShellWindowTest, MenusAndQuestionsShowNamesWithMarkupAsWritten)
{
    const QString canary = u"<b>bold</b><img src=x>"_s;
    const QString other = u"<i>it</i><img src=\"qrc:/nothing.png\">"_s;
    const SessionMeta meta = recordingOn(0, QTime(9, 0), canary, canary);
    recordingOn(1, QTime(9, 0), u"周会"_s, other);
    open();

    click(u"sidebar.session."_s + meta.id, Qt::RightButton);
    QObject* submenu = object(u"sidebar.seriesMenu"_s);
    ASSERT_TRUE(submenu);
    QMetaObject::invokeMethod(submenu, "open");
    for (const QString& text : {u"系列："_s + ShownNames::inLine(canary), u"✓ "_s + ShownNames::inLine(canary), other})
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsLiterally(window->contentItem(), text); }, 30'000))
            << text.toStdString();
    QMetaObject::invokeMethod(object(u"sidebar.rowMenu"_s), "close");

    // The series page and its rename: the question names both series as written.
    click(u"sidebar.series."_s + canary);
    EXPECT_TRUE(showsLiterally(window->contentItem(), canary));
    click(u"seriesPane.lesson.1"_s, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsLiterally(window->contentItem(), u"移出系列"_s); }, 30'000));
    QTest::keyClick(window, Qt::Key_Escape);
    click(u"seriesPane.rename"_s);
    shown(u"alert.field"_s)->setProperty("text", other);
    click(u"alert.button0"_s);
    const QString question = u"已经有叫「%1」的系列了，要合并吗？"_s.arg(ShownNames::inLine(other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsLiterally(window->contentItem(), question); }, 30'000));
    answer(1);
}

// The sidebar and a series page over the canary library: every recording and
// series named with a canary, each menu and popup opened, a recording's menu with
// its series, and the series page with its questions and summary.
TEST_F(ShellWindowTest, TheSidebarAndASeriesPageDrawEveryCanaryAsWritten)
{
    const std::vector<SessionMeta> metas = canaries::recordings(library());
    const QString series = *metas[0].series;
    canaries::fillSeries(series);
    open();
    canaries::expectCanariesPlain(*window, window->contentItem(), requests, canaries::all);

    click(u"sidebar.session."_s + metas[0].id, Qt::RightButton);
    ASSERT_TRUE(opened(u"sidebar.rowMenu"_s));
    QObject* seriesMenu = object(u"sidebar.seriesMenu"_s);
    QMetaObject::invokeMethod(seriesMenu, "open");
    EXPECT_TRUE(QTest::qWaitFor([&] { return canaries::shows(*window, u"✓ "_s + series); }, 30'000));
    EXPECT_TRUE(canaries::markupRead(*window).isEmpty()) << canaries::markupRead(*window).join(u'\n').toStdString();
    QMetaObject::invokeMethod(object(u"sidebar.rowMenu"_s), "close");
    ASSERT_TRUE(closed(u"sidebar.rowMenu"_s));

    // Nine series stand below the recordings, out of the sidebar's sight.
    view_->sidebar().openSeries(series);
    ASSERT_TRUE(shown(u"seriesPane.lesson.1"_s));
    canaries::expectCanariesPlain(*window, window->contentItem(), requests, {series, canaries::markup, canaries::templateSyntax});
}

// The record page's Return starts only while no text field has the keys and no
// input method is composing: Return typed into the sidebar's search is the field's.
TEST_F(ShellWindowTest, ReturnStartsOnlyWhileNoTextFieldHasTheKeys)
{
    open();
    ASSERT_TRUE(shown(u"recordSetup.start"_s));
    QQuickItem* search = shown(u"sidebar.search"_s);
    type(u"sidebar.search"_s, u"冷启动"_s);
    ASSERT_TRUE(search->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    QInputMethodEvent composing(u"fu"_s, {});
    QCoreApplication::sendEvent(search, &composing);
    ASSERT_TRUE(search->property("inputMethodComposing").toBool());
    QTest::keyClick(window, Qt::Key_Return);
    QInputMethodEvent commit;
    commit.setCommitString(u"服"_s);
    QCoreApplication::sendEvent(search, &commit);

    // A click on the page's empty space takes the keys out of the field: Return starts, once.
    QQuickItem* background = shown(u"recordSetup.background"_s);
    ASSERT_TRUE(background);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      background->mapToScene(QPointF(12, 12)).toPoint());
    ASSERT_FALSE(search->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting->starts > 0; }, 30'000));
    settle();
    EXPECT_EQ(counting->starts, 1) << "Return in the search field started a recording";
}

// A question without a field (the update check's answer, a confirmation) gives its first
// button the keyboard: Return answers with it, once; a screen reader hears a dialog with
// the question as its name.
TEST_F(ShellWindowTest, AQuestionTakesReturnWithItsFirstButton)
{
    QQuickWindow& w = open();
    w.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30'000));
    QList<int> answers;
    alert.ask(u"Orlatch 已是最新版本"_s, u"现在用的就是最新的 0.1.0。"_s, {u"好"_s}, [&](int i) { answers.append(i); });
    ASSERT_TRUE(opened(u"alert"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == u"好"_s; }, 5000)) << focusName().toStdString();
    QAccessibleInterface* dialog = nullptr;
    for (QQuickItem* at = window->activeFocusItem(); at && !dialog; at = at->parentItem())
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(at); a && a->role() == QAccessible::Dialog)
            dialog = a;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), u"Orlatch 已是最新版本"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert.showing(); }, 5000));
    settle();
    EXPECT_EQ(answers, QList<int>{0});
}

// While the recording is paused the sidebar says so, on its button and its card.
TEST_F(ShellWindowTest, TheSidebarSaysPausedWhilePaused)
{
    open();
    counting->setPhase(Recorder::Phase::recording);
    counting->setPaused(true);
    model->setRoute(Route::vocabulary());
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsLiterally(shown(u"sidebar.newRecording"_s), u"已暂停"_s); }, 30'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsLiterally(shown(u"sidebar.recordingCard"_s), u"已暂停"_s); }, 30'000));
    counting->setPaused(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsLiterally(shown(u"sidebar.recordingCard"_s), u"录制中"_s); }, 30'000));
    counting->setPhase(Recorder::Phase::idle);
}

// Every page's controls are reached with Tab in the order they are seen, each
// with a name and a role a screen reader can say, and each shows that it has the
// keyboard.
TEST_F(ShellWindowTest, TabReachesEveryControlOfEachPageNamedAndShowingItsFocus)
{
    recordingOn(0, QTime(9, 0), u"讲座"_s, u"课程"_s);
    recordingOn(1, QTime(9, 0), u"周会"_s);
    QQuickWindow& w = open();
    w.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30'000));
    // The recordings and the series are one list, one stop: the keyboard lands on the open
    // page's row, else on the row it stood on last, else on the first (the series section,
    // found before the recordings).
    const auto sidebar = [](const QString& row) {
        return QStringList{u"新录制"_s, u"搜索录音和内容"_s, u"问所有录音"_s, row, u"词库"_s, u"设置"_s, u"帮助"_s};
    };
    const struct {
        Route route;
        QString page;  // shown once the page has built its rows
        QString row;   // where Tab lands in the sidebar's list
        QStringList controls;  // in Tab's order, after the sidebar's
    } pages[] = {
        // The test's desktop has no sound server and a sound settings program: no microphone, and a
        // way to mend that.
        {Route::record(), u"sourceCard.mic"_s, u"系列"_s,
         {u"听线上分享"_s, u"线上开会"_s, u"线下现场"_s, u"语言：英语（美国）"_s, u"声音：整台电脑"_s,
          u"麦克风：跟随系统"_s, u"画面：不录"_s, u"提纲：没有"_s, u"开始录制"_s, u"选择文件"_s, u"粘贴链接"_s,
          u"打开声音设置"_s, u"录制前要知道的几件事"_s}},
        {Route::series(u"课程"_s), u"seriesPane.lesson.1"_s, u"课程 1"_s,
         {u"重命名…"_s, u"录音"_s, u"系列总结"_s, u"跨场次问答"_s, u"1 讲座"_s}},
        // The word rows are the vocabulary page's own test's (VocabularyPageTest).
        {Route::vocabulary(), u"vocab.sort"_s, u"课程 1"_s,
         {u"加词"_s, u"批量添加"_s, u"导入…"_s, u"导出"_s, u"搜索词或认错的写法"_s, u"全部"_s, u"带替换规则"_s,
          u"只是词"_s, u"可能不需要"_s, u"最近加入"_s}},
    };
    for (const auto& p : pages) {
        model->setRoute(p.route);
        ASSERT_TRUE(shown(p.page)) << p.page.toStdString();
        w.contentItem()->forceActiveFocus();
        const std::vector<TabStop> stops = walkTabChain(w);
        EXPECT_EQ(faultyStops(stops), QStringList()) << p.page.toStdString();
        EXPECT_EQ(roundFrom(stops, u"新录制"_s), sidebar(p.row) + p.controls) << p.page.toStdString();
    }
}

// Without a pointer: Tab reaches each control of the sidebar, the record page, the
// series page and the vocabulary page, and Space, Return or the Menu key works it.
TEST_F(ShellWindowTest, TheKeyboardAloneWorksTheSidebarAndEachPage)
{
    const SessionMeta talk = recordingOn(0, QTime(9, 0), u"讲座"_s, u"课程"_s);
    recordingOn(1, QTime(9, 0), u"周会"_s);
    QQuickWindow& w = open();
    w.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30'000));

    // The sidebar: a page; then its list, one stop, moved by the keys of a list.
    ASSERT_TRUE(tabTo(u"词库"_s));
    press(Qt::Key_Return);
    EXPECT_EQ(model->route(), Route::vocabulary());
    ASSERT_TRUE(tabTo(u"系列"_s));  // the first row: the series section comes before the recordings
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString lands;  // where the keyboard is after it
    } moves[] = {
        {Qt::Key_Down, Qt::NoModifier, u"课程 1"_s},   {Qt::Key_Down, Qt::NoModifier, u"讲座"_s},  // past "今天"
        {Qt::Key_Down, Qt::NoModifier, u"周会"_s},     {Qt::Key_Down, Qt::NoModifier, u"周会"_s},  // the last stays
        {Qt::Key_Home, Qt::NoModifier, u"系列"_s},     {Qt::Key_End, Qt::NoModifier, u"周会"_s},
        {Qt::Key_Up, Qt::NoModifier, u"讲座"_s},       {Qt::Key_Home, Qt::ControlModifier, u"系列"_s},
        {Qt::Key_End, Qt::ControlModifier, u"周会"_s}, {Qt::Key_PageUp, Qt::NoModifier, u"系列"_s},
        {Qt::Key_PageDown, Qt::NoModifier, u"周会"_s},
    };
    for (const auto& m : moves) {
        press(m.key, m.modifiers);
        EXPECT_EQ(focusName(), m.lands) << QKeySequence(m.key | m.modifiers).toString().toStdString();
    }
    QAccessibleInterface* listNode = QAccessible::queryAccessibleInterface(shown(u"sidebar.list"_s));
    ASSERT_TRUE(listNode);
    EXPECT_EQ(listNode->role(), QAccessible::List);
    EXPECT_EQ(listNode->text(QAccessible::Name), u"录音和系列"_s);
    press(Qt::Key_Up);
    ASSERT_EQ(focusName(), u"讲座"_s);
    press(Qt::Key_Space);
    EXPECT_EQ(model->route(), Route::session(talk.id));
    press(Qt::Key_Menu);
    ASSERT_TRUE(opened(u"sidebar.rowMenu"_s));
    press(Qt::Key_Escape);
    ASSERT_TRUE(closed(u"sidebar.rowMenu"_s));
    // A recording that comes meanwhile changes the list in place: the keyboard stays on its row.
    const QPointer<QQuickItem> held = window->activeFocusItem();
    const SessionMeta late = recordingOn(3, QTime(9, 0), u"旧讲座"_s);
    model->reloadSessions();
    ASSERT_TRUE(shown(u"sidebar.session."_s + late.id));
    EXPECT_TRUE(held && held == window->activeFocusItem());
    EXPECT_EQ(focusName(), u"讲座"_s);
    // Tab leaves the list at once, for the footer; Shift+Tab comes back to the row it left.
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), u"词库"_s);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), u"讲座"_s);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), u"问所有录音"_s);
    // The series section: Left and Right close and open it, Space too; its rows open their page.
    ASSERT_TRUE(tabTo(u"讲座"_s));
    press(Qt::Key_Home);
    ASSERT_EQ(focusName(), u"系列"_s);
    press(Qt::Key_Left);
    EXPECT_FALSE(view_->sidebar().seriesOpen());
    press(Qt::Key_Down);
    EXPECT_EQ(focusName(), u"讲座"_s) << "a closed section has no rows to stand on";
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    EXPECT_TRUE(view_->sidebar().seriesOpen());
    press(Qt::Key_Space);
    EXPECT_FALSE(view_->sidebar().seriesOpen());
    press(Qt::Key_Return);
    EXPECT_TRUE(view_->sidebar().seriesOpen());
    press(Qt::Key_Down);
    ASSERT_EQ(focusName(), u"课程 1"_s);
    press(Qt::Key_Left);
    EXPECT_EQ(focusName(), u"系列"_s) << "Left from a series goes to its section's header";
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(model->route(), Route::series(u"课程"_s));

    // The series page: its tabs, a recording and its menu.
    ASSERT_TRUE(tabTo(u"系列总结"_s));
    press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view_->seriesPane() && view_->seriesPane()->tab() == u"summary"_s; }, 30'000));
    press(Qt::Key_Left);  // nothing: the chips move with Tab
    ASSERT_TRUE(tabTo(u"录音"_s));
    press(Qt::Key_Space);
    EXPECT_EQ(view_->seriesPane()->tab(), u"lessons"_s);
    ASSERT_TRUE(tabTo(u"1 讲座"_s));
    press(Qt::Key_F10, Qt::ShiftModifier);
    QObject* lessonMenu = object(u"seriesPane.removeFromSeries"_s);
    ASSERT_TRUE(lessonMenu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lessonMenu->property("visible").toBool(); }, 30'000));
    press(Qt::Key_Escape);
    press(Qt::Key_Return);
    EXPECT_EQ(model->route(), Route::session(talk.id));

    // The record page: a source, an option's menu, the tips, then Start.
    ASSERT_TRUE(tabTo(u"新录制"_s));
    press(Qt::Key_Return);
    EXPECT_EQ(model->route(), Route::record());
    ASSERT_TRUE(tabTo(u"线下现场"_s));
    press(Qt::Key_Space);
    EXPECT_EQ(RecordingPrefs::source(), RecordingSource::mic);
    ASSERT_TRUE(tabTo(u"语言：英语（美国）"_s));
    press(Qt::Key_Space);
    ASSERT_TRUE(opened(u"option.language.pill.menu"_s));
    EXPECT_TRUE(focusName().startsWith(u"英语"_s)) << focusName().toStdString() << " has the keyboard, not the chosen row";
    const QAccessibleInterface* chosenRow = QAccessible::queryAccessibleInterface(window->activeFocusItem());
    EXPECT_EQ(chosenRow->role(), QAccessible::CheckBox);
    EXPECT_TRUE(chosenRow->state().checked) << "the chosen row is not heard as chosen";
    press(Qt::Key_Down);
    const QString next = focusName();
    press(Qt::Key_Return);
    ASSERT_TRUE(closed(u"option.language.pill.menu"_s));
    EXPECT_EQ(focusName(), u"语言："_s + next) << "the pill has the keyboard again";
    EXPECT_NE(RecordingPrefs::locale(), u"en-US"_s);
    ASSERT_TRUE(tabTo(u"录制前要知道的几件事"_s));
    press(Qt::Key_Space);
    EXPECT_TRUE(shown(u"recordSetup.tips"_s));
    ASSERT_TRUE(tabTo(u"开始录制"_s));
    press(Qt::Key_Return);
    EXPECT_EQ(counting->starts, 1);

    // The vocabulary page: its add sheet takes the keyboard, Escape closes it (the word
    // rows are the page's own test's).
    model->setRoute(Route::vocabulary());
    ASSERT_TRUE(tabTo(u"加词"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return object(u"vocab.editorSheet"_s)->property("visible").toBool(); }, 30'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() == u"正确写法"_s; }, 30'000)) << focusName().toStdString();
    press(Qt::Key_Escape);
    ASSERT_TRUE(closed(u"vocab.editorSheet"_s));
}
