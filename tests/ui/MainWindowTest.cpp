#include "app/ModelFixture.h"
#include "base/Settings.h"
#include "core/L10n.h"
#include "services/Recorder.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/MenuBarPanelModel.h"
#include "ui/main/StatusIcons.h"
#include "services/RecordingPrefs.h"
#include "services/RecordingSource.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "ui/kit/PageColumn.h"
#include "ui/kit/Theme.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/Testing.h"
#include "ui/kit/KeyboardWalk.h"
#include "ui/kit/KitQml.h"

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

// An object of the window by its name: its own children, then the items it shows.
QObject* findIn(const QWindow* window, const QString& name)
{
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName() == name)
            return o;
    if (const auto* quick = qobject_cast<const QQuickWindow*>(window))
        return findItem(quick->contentItem(), name);
    return nullptr;
}

// The menu-bar panel's view over `model`; none (with the failure recorded) when it cannot be made.
std::unique_ptr<QObject> makePanel(QQmlEngine& engine, MenuBarPanelModel& model)
{
    QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Orlatch/Main/MenuBarPanel.qml"_s));
    std::unique_ptr<QObject> panel(component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(&model)}}));
    EXPECT_TRUE(panel) << component.errorString().toStdString();
    return panel;
}

// The main window over `commands` and `view`; none (with the failure recorded) when it cannot be made.
QQuickWindow* loadMain(QQmlApplicationEngine& engine, MainCommands& commands, MainViewModel& view)
{
    engine.setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                 {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&view))}});
    engine.load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
    EXPECT_EQ(engine.rootObjects().size(), 1);
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
}

class MainWindow : public ModelFixture {
protected:
    MainViewModel& view()
    {
        if (!view_)
            view_ = std::make_unique<MainViewModel>(model ? *model : make(), Settings::standard(), alert);
        return *view_;
    }
    void TearDown() override
    {
        view_.reset();
        ModelFixture::TearDown();
    }
    Alert alert;
    std::unique_ptr<MainViewModel> view_;
};

}  // namespace

TEST_F(MainWindow, OpensAtItsDefaultSizeWithItsTitleAndItsCommands)
{
    int quits = 0;
    MainCommands commands([&] { ++quits; });
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadMain(engine, commands, view());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), u"main"_s);
    EXPECT_EQ(window->title(), u"Orlatch"_s);
    EXPECT_EQ(window->size(), QSize(1000, 680));
    EXPECT_TRUE(window->isVisible());

    // The menus' items are made when the menu first opens, as a person opens it.
    EXPECT_FALSE(findIn(window, u"menu.quit"_s));
    QObject* appMenu = findIn(window, u"menuBar.app"_s);
    ASSERT_TRUE(appMenu);
    QMetaObject::invokeMethod(appMenu, "open");
    QObject* quit = findIn(window, u"menu.quit"_s);
    ASSERT_TRUE(quit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit->property("visible").toBool(); }, 30'000));
    QMetaObject::invokeMethod(appMenu, "close");
    QMetaObject::invokeMethod(quit, "triggered");
    EXPECT_EQ(quits, 1);
    // The import dialog is made when it first opens (its module is not loaded with the window).
    EXPECT_FALSE(findIn(window, u"importDialog"_s));
    QMetaObject::invokeMethod(findIn(window, u"menu.import"_s), "triggered");
    QObject* import = findIn(window, u"importDialog"_s);
    ASSERT_TRUE(import);
    EXPECT_EQ(import->property("title").toString(), u"选音频或视频文件，可以一次选几个"_s);
    EXPECT_EQ(import->property("fileMode").toInt(), 1) << "several files at once";  // FileDialog.OpenFiles
    EXPECT_TRUE(QTest::qWaitFor([&] { return import->property("visible").toBool(); }, 30'000));
    QMetaObject::invokeMethod(import, "close");
}

namespace {
QStringList* importTrace = nullptr;
void keepImport(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (importTrace && context.category && QByteArray(context.category) == "qt.qml.import")
        importTrace->append(message);
}
}  // namespace

// The window's start reads only what its first frame shows: the popups, sheets, dialogs and the
// live view that it does not show are read when first wanted, not with the window.
TEST_F(MainWindow, ItsStartReadsNoDocumentItDoesNotShow)
{
    MainCommands commands([] {});
    QQmlApplicationEngine engine;
    QStringList trace;
    importTrace = &trace;
    QLoggingCategory::setFilterRules(u"qt.qml.import.debug=true"_s);
    const QtMessageHandler earlier = qInstallMessageHandler(keepImport);
    QQuickWindow* window = loadMain(engine, commands, view());
    qInstallMessageHandler(earlier);
    QLoggingCategory::setFilterRules(u"qt.qml.import.debug=false"_s);
    importTrace = nullptr;
    ASSERT_TRUE(window);
    const QString all = trace.join(u'\n');
    ASSERT_TRUE(all.contains(u"RecordSetupView.qml"_s)) << "the record page was not read: nothing to tell by";
    for (const QString& unread : {u"QtQuick/Dialogs"_s, u"AlertPopup.qml"_s, u"OutlineSheetView.qml"_s,
                                  u"LinkSheetView.qml"_s, u"AppChooser.qml"_s, u"LiveRecording.qml"_s})
        EXPECT_FALSE(all.contains(unread)) << unread.toStdString() << " was read with the window";
}

// The window's first page is made once: the page's key taking its first value and the page
// loader's completion both asked for it, and the record page was made twice at every start.
TEST_F(MainWindow, ItsStartMakesItsFirstPageOnce)
{
    MainCommands commands([] {});
    QQmlApplicationEngine engine;
    QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
    std::unique_ptr<QObject> made(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    component.setInitialProperties(made.get(), {{u"commands"_s, QVariant::fromValue(&commands)},
                                                {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&view()))}});
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_TRUE(window);
    QObject* page = findIn(window, u"main.page"_s);
    ASSERT_TRUE(page) << "the page loader is there before the window is complete";
    QSignalSpy pages(page, SIGNAL(loaded()));
    ASSERT_TRUE(pages.isValid());
    component.completeCreate();
    QObject* shown = page->property("item").value<QObject*>();
    ASSERT_TRUE(shown) << "the loader shows no page";
    EXPECT_EQ(shown->objectName(), u"recordPane"_s);
    EXPECT_EQ(pages.count(), 1) << "the first page was made more than once";
}

// A question shows over the window and answers through its callback; nothing waits for it.
TEST_F(MainWindow, AsksInsideTheWindowAndAnswersThroughTheCallback)
{
    MainCommands commands([] {});
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadMain(engine, commands, view());
    ASSERT_TRUE(window);
    EXPECT_FALSE(findIn(window, u"alert"_s)) << "made with the first question, not with the window";

    std::vector<int> answers;
    QObject* popup = nullptr;
    for (const QString& button : {u"alert.button1"_s, u"alert.button0"_s}) {
        alert.ask(u"还有事情没做完"_s, u"总结或校对正在生成"_s, {u"继续等待"_s, u"仍然退出"_s},
                  [&](int a) { answers.push_back(a); });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (popup = findIn(window, u"alert"_s)) && popup->property("visible").toBool(); }, 30'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return findIn(window, button) != nullptr; }, 30'000));
        EXPECT_EQ(findIn(window, u"alert.message"_s)->property("text").toString(), u"还有事情没做完"_s);
        QMetaObject::invokeMethod(findIn(window, button), "clicked");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 30'000));
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 0}));
}

TEST_F(MainWindow, TheMenuBarPanelShowsTheRecordersState)
{
    MenuBarPanelModel panelModel(make(), nullptr);
    EXPECT_FALSE(panelModel.busy());
    EXPECT_FALSE(panelModel.canStop());

    QQmlEngine engine;
    const std::unique_ptr<QObject> panel = makePanel(engine, panelModel);
    auto* window = qobject_cast<QQuickWindow*>(panel.get());
    ASSERT_TRUE(window);
    EXPECT_TRUE(findIn(window, u"menuBarPanel.idle"_s)->property("visible").toBool());
    EXPECT_FALSE(findIn(window, u"menuBarPanel.busy"_s)->property("visible").toBool());
    recorder->setPhase(Recorder::Phase::finishing);
    EXPECT_TRUE(findIn(window, u"menuBarPanel.busy"_s)->property("visible").toBool());
    EXPECT_EQ(findIn(window, u"menuBarPanel.status"_s)->property("text").toString(), u"正在保存…"_s);
    EXPECT_FALSE(findIn(window, u"menuBarPanel.stop"_s)->property("enabled").toBool());
}

// On a dark desktop the label turns light: the panel's ground must turn dark with it.
TEST_F(MainWindow, TheMenuBarPanelTakesItsGroundAndItsTextFromOneAppearance)
{
    MenuBarPanelModel panelModel(make(), nullptr);
    QQmlEngine engine;
    const std::unique_ptr<QObject> panel = makePanel(engine, panelModel);
    auto* window = qobject_cast<QQuickWindow*>(panel.get());
    ASSERT_TRUE(window);
    QObject* status = findIn(window, u"menuBarPanel.title"_s);
    ASSERT_TRUE(status);
    for (const bool dark : {true, false}) {
        Theme::instance()->setDark(dark);
        EXPECT_EQ(status->property("color").value<QColor>(), Theme::instance()->ink()) << dark;
        EXPECT_EQ(window->color(), Theme::instance()->background()) << dark;
    }
    EXPECT_EQ(window->color(), QColor(0xFB, 0xFA, 0xF8));
}

// Idle: the three sources with the saved one marked, its hot key named; the
// three newest recordings, a running job's in place of its length.
TEST_F(MainWindow, TheMenuBarPanelOffersTheSourcesAndTheNewestRecordings)
{
    for (int day = 1; day <= 5; ++day)
        addRecording(day, u"讲座 %1"_s.arg(day));
    AppModel& m = make();
    RecordingPrefs::setSource(RecordingSource::meeting);
    MenuBarPanelModel panelModel(m, nullptr);
    const QVariantList sources = panelModel.sources();
    ASSERT_EQ(sources.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sources[i].toMap()[u"isNext"_s].toBool(), i == 1) << i;
    EXPECT_EQ(sources[1].toMap()[u"tip"_s].toString(), u"用「线上开会」开始录制"_s);
    EXPECT_EQ(panelModel.hint(),
              u"按 %1 用「线上开会」开始"_s.arg(m.hotKey(AppModel::HotKeyRole::record).displayText()));

    const QVariantList recents = panelModel.recents();
    ASSERT_EQ(recents.size(), 3);
    EXPECT_EQ(recents[0].toMap()[u"title"_s].toString(), u"讲座 5"_s);
    EXPECT_EQ(recents[0].toMap()[u"duration"_s].toString(), u"10:00"_s);
    m.setJob(recents[1].toMap()[u"id"_s].toString(), SummaryJob{u"正在总结…"_s, {}});
    EXPECT_TRUE(panelModel.recents()[1].toMap()[u"running"_s].toBool());
    EXPECT_FALSE(panelModel.recents()[0].toMap()[u"running"_s].toBool());

    // Without a recording in progress the busy face's line keeps only its separator.
    EXPECT_EQ(panelModel.kindLine(), u" · "_s);
    EXPECT_EQ(panelModel.kindSymbol(), u"globe"_s);
    EXPECT_EQ(panelModel.liveNewest(), u"等待声音…"_s);
}

// The panel's newest recordings titled with canaries: drawn as written, one line each.
TEST_F(MainWindow, TheMenuBarPanelDrawsRecordingsTitledWithCanariesAsWritten)
{
    canaries::recordings(library());
    MenuBarPanelModel panelModel(make(), nullptr);
    canaries::RequestLog requests;
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&requests);
    const std::unique_ptr<QObject> panel = makePanel(engine, panelModel);
    auto* window = qobject_cast<QQuickWindow*>(panel.get());
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30'000));
    canaries::expectCanariesPlain(*window, window->contentItem(), requests,
                                  {canaries::markup, canaries::remoteImage, canaries::templateSyntax});
}

// The panel goes away as soon as another window takes the focus.
TEST_F(MainWindow, TheMenuBarPanelClosesWhenItLosesTheFocus)
{
    MenuBarPanelModel panelModel(make(), nullptr);
    QQmlEngine engine;
    const std::unique_ptr<QObject> panel = makePanel(engine, panelModel);
    auto* window = qobject_cast<QQuickWindow*>(panel.get());
    ASSERT_TRUE(window);
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }, 30'000));
    QQuickWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30'000));
}

// Without a pointer: Tab goes round the panel's sources, recordings and links,
// each named and showing that it has the keys; Return opens a recording, Space
// quits, Escape closes.
TEST_F(MainWindow, TheMenuBarPanelIsWorkedByTheKeyboard)
{
    for (int day = 1; day <= 3; ++day)
        addRecording(day, u"讲座 %1"_s.arg(day));
    MenuBarPanelModel panelModel(make(), nullptr);
    int closes = 0;
    int quits = 0;
    panelModel.close = [&] { ++closes; };
    panelModel.quit = [&] { ++quits; };
    QQmlEngine engine;
    const std::unique_ptr<QObject> panel = makePanel(engine, panelModel);
    auto* window = qobject_cast<QQuickWindow*>(panel.get());
    ASSERT_TRUE(window);
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }, 30'000));

    const std::vector<TabStop> stops = walkTabChain(*window);
    EXPECT_EQ(faultyStops(stops), QStringList());
    QStringList expected;
    for (const QVariant& source : panelModel.sources())
        expected << source.toMap()[u"title"_s].toString();
    expected << u"讲座 3"_s << u"讲座 2"_s << u"讲座 1"_s << u"打开 Orlatch"_s << u"设置"_s << u"退出"_s;
    EXPECT_EQ(roundFrom(stops, expected.first()), expected);

    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 20; ++i) {
            QQuickItem* at = window->activeFocusItem();
            QAccessibleInterface* a = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
            if (a && a->text(QAccessible::Name) == name)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return false;
    };
    ASSERT_TRUE(tabTo(u"讲座 2"_s));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(tabTo(u"退出"_s));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(quits, 1);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30'000));
}

// The status item's pictures: the recording dot in its red, the paused bars in
// the panel's ink for light and dark trays.
TEST(StatusIcons, RecordingAndPausedInLightAndDark)
{
    const QImage dot = StatusIcons::recording().pixmap(32).toImage();
    EXPECT_EQ(dot.pixelColor(16, 16), QColor(0xff, 0x4f, 0x45));
    const QImage light = StatusIcons::paused(false).pixmap(32).toImage();
    const QImage dark = StatusIcons::paused(true).pixmap(32).toImage();
    EXPECT_LT(light.pixelColor(11, 16).lightness(), 100);
    EXPECT_GT(dark.pixelColor(11, 16).lightness(), 200);
    EXPECT_EQ(light.pixelColor(16, 16).alpha(), 0);  // the gap between the bars
}

// The recorder ticks many times a second: the tray is handed a new icon only
// when the face changes and a new tip only when its text does, and each face is
// drawn once.
TEST(StatusIcons, TheTrayIsHandedOnlyWhatChanged)
{
    using State = StatusIcons::Face::State;
    StatusIcons::Face face;
    int icons = 0;
    QStringList tips;
    face.setIcon = [&](const QIcon&) { ++icons; };
    face.setToolTip = [&](const QString& tip) { tips << tip; };
    const auto ticks = [&](State state, bool dark, int from, int to) {
        for (int tenth = from; tenth < to; ++tenth)
            face.show(state, dark, u"Orlatch · 00:00:0"_s + QString::number(tenth / 10));
    };
    face.show(State::idle, false, u"Orlatch"_s);
    ticks(State::recording, false, 0, 25);
    ticks(State::paused, false, 25, 30);
    ticks(State::paused, true, 30, 35);  // the desktop turned dark
    ticks(State::recording, true, 35, 40);
    EXPECT_EQ(icons, 5);
    EXPECT_EQ(tips, (QStringList{u"Orlatch"_s, u"Orlatch · 00:00:00"_s, u"Orlatch · 00:00:01"_s,
                                 u"Orlatch · 00:00:02"_s, u"Orlatch · 00:00:03"_s}));

    const int drawn = StatusIcons::pixmapsDrawn();
    for (int i = 0; i < 3; ++i) {
        StatusIcons::idle(false);
        StatusIcons::recording();
        StatusIcons::paused(true);
    }
    EXPECT_EQ(StatusIcons::pixmapsDrawn(), drawn);
}

// The pages below the main window read the size of its page area.
TEST_F(MainWindow, WritesThePageAreasSizeForThePages)
{
    MainCommands commands([] {});
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadMain(engine, commands, view());
    ASSERT_TRUE(window);
    auto* area = qobject_cast<QQuickItem*>(findIn(window, u"main.pageArea"_s));
    ASSERT_TRUE(area);
    ContentSize* size = ContentSize::of(area);
    ASSERT_TRUE(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return size->width() > 0; }, 30'000));
    EXPECT_EQ(size->width(), area->width());
    EXPECT_EQ(size->height(), area->height());
    window->setWidth(1400);
    // The sidebar and its hairline keep their 257 points at every width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return size->width() == area->width() && area->width() == 1400 - 257; }, 30'000));
}
