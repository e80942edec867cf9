// The main window loaded with its real views over a central model in a
// temporary library, driven by object names with real clicks and keys; the
// series question is answered by a language-model service on 127.0.0.1.

#include "ShellFixture.h"

#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "ask/AskJobs.h"
#include "library/SeriesStore.h"
#include "support/ModelPeer.h"
#include "ui/kit/KitQml.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/SeriesPaneModel.h"
#include "ui/main/SidebarModel.h"
#include "ui/session/SessionPane.h"

#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

// Any object under `root` by name: the QObject tree (menus and their items), then the items.
QObject* named(QObject* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QObject* child : root->children())
        if (QObject* found = named(child, name))
            return found;
    // Items whose QObject parent is not their visual parent; the others were searched above.
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != root)
                if (QObject* found = named(child, name))
                    return found;
    return nullptr;
}

class ShellWindowTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        keys = std::make_unique<KeyFile>(home.path(u"keys.json"_s));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        services.ask = std::make_shared<AskJobs>();
        settings().set(u"welcomed"_s, true);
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
        engine->setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                      {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view_.get()))}});
        engine->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        EXPECT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // The item of that name once it is on screen (waiting for lists and loaders to build it).
    QQuickItem* shown(const QString& name)
    {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                item = qobject_cast<QQuickItem*>(named(window->contentItem(), name));
                return item && item->isVisible() && item->width() > 0;
            },
            5000);
        EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
        return item;
    }
    QObject* object(const QString& name)
    {
        QObject* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = named(window, name)) != nullptr; }, 5000);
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
            5000));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.showing(); }, 5000));
    }
    QString textOf(const QString& name) { return shown(name)->property("text").toString(); }

    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;
    MainCommands commands{[] {}};
    std::unique_ptr<MainViewModel> view_;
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
    EXPECT_EQ(named(row, u"sessionItem.title"_s)->property("text").toString(), u"<b>x</b> 增长讲座"_s);
    EXPECT_EQ(named(row, u"sessionItem.title"_s)->property("textFormat").toInt(), int(Qt::PlainText));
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
    EXPECT_FALSE(named(window->contentItem(), u"sidebar.session."_s + other.id));
    click(u"sidebar.session."_s + talk.id);
    // The recording's page takes the search up: its transcript opens with the find bar on it.
    EXPECT_FALSE(model->pendingFind());
    ASSERT_TRUE(view_->sessionPane());
    EXPECT_EQ(view_->sessionPane()->find, std::optional(u"冷启动"_s));
    EXPECT_EQ(view_->sessionPane()->tab(), SessionPane::Tab::transcript);

    click(u"sidebar.askRow"_s);
    EXPECT_EQ(model->route(), Route::askAll());
    EXPECT_EQ(shown(u"sidebar.search"_s)->property("text").toString(), QString());
    EXPECT_TRUE(shown(u"sidebar.session."_s + other.id));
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
    EXPECT_EQ(object(u"sidebar.seriesMenu"_s)->property("title").toString(), u"系列：高数"_s);
    trigger(u"seriesMenu.remove"_s);
    EXPECT_EQ(library().meta(meta.id)->series, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !named(window->contentItem(), u"sidebar.series.高数"_s); }, 5000));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->seriesAskJob(u"课程"_s).has_value(); }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(u"sessionPane"_s) && !model->pendingSeek(); }, 5000));
    ASSERT_TRUE(view_->sessionPane());
    EXPECT_EQ(view_->sessionPane()->source(), std::optional(754.0));
    (void)first;
}
