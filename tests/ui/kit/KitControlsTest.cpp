#include "KitQml.h"
#include "support/Await.h"
#include "ui/kit/ShownPaintedItem.h"
#include "ui/kit/SteppedMotion.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Teardown.h"
#include "ui/kit/Theme.h"

#include <QAccessible>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeySequence>
#include <QPointer>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

struct KitControls : ::testing::Test {
    void SetUp() override
    {
        window = kitWindow(engine, R"(
Window {
    width: 600; height: 400
    property var selected: []
    Column {
        KestButton { objectName: "primarySmall"; kind: "primary"; size: "small"; text: "开始" }
        KestButton { objectName: "textRegular"; kind: "text"; size: "regular"; text: "查看" }
        KestButton { objectName: "secondaryLarge"; kind: "secondary"; size: "large"; text: "Import" }
        KestButton { objectName: "dangerLarge"; kind: "danger"; size: "large"; text: "删除" }
        KestButton { objectName: "disabled"; text: "停用"; enabled: false }
        LevelMeter { objectName: "meter"; width: 200 }
        LevelMeter { objectName: "narrow"; width: 2; level: 0.5 }
        StatusBadge { objectName: "badge"; symbol: "mic.fill"; size: 24 }
        SegmentedChips {
            objectName: "chips"; items: ["日", "周", "月"]; selection: "周"; chipHeight: 30
            onSelect: (item) => selected.push(item)
        }
        SegmentedChips { objectName: "noChip"; items: ["a", "b"] }
        FormSection { objectName: "section"; width: 300; title: "标题"; FormRow { label: "一"; divider: false } }
        ProcessingSteps { objectName: "steps"; width: 300; title: "处理"; steps: ["一", "二"]; current: 2 }
        PageTitle { objectName: "noLede"; width: 300; title: "标题" }
        PageTitle { objectName: "emptyLede"; width: 300; title: "标题"; lede: "" }
    }
})");
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    }
    QQuickItem* item(const char* name) const
    {
        QQuickItem* found = findItem(*window, QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QQuickItem* background(QQuickItem* control) { return control->property("background").value<QQuickItem*>(); }
    static int visibleNamed(QQuickItem* root, const QString& symbol)
    {
        int n = 0;
        if (root->isVisible() && root->property("name").toString() == symbol)
            ++n;
        for (QQuickItem* child : root->childItems())
            n += visibleNamed(child, symbol);
        return n;
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace

TEST_F(KitControls, ButtonsTakeTheirSizeKindAndState)
{
    const struct {
        const char* name;
        double height, radius, padding;
    } cases[] = {
        {"primarySmall", 24, 6, 12}, {"textRegular", 28, 6, 6}, {"secondaryLarge", 36, 8, 16}, {"dangerLarge", 36, 8, 6},
    };
    for (const auto& c : cases) {
        QQuickItem* button = item(c.name);
        EXPECT_EQ(button->height(), c.height) << c.name;
        EXPECT_EQ(background(button)->property("radius").toDouble(), c.radius) << c.name;
        EXPECT_EQ(button->property("leftPadding").toDouble(), c.padding) << c.name;
        EXPECT_EQ(background(button)->height(), c.height) << c.name << ": the whole height is the button's";
    }
    EXPECT_EQ(background(item("dangerLarge"))->property("color").value<QColor>().alpha(), 0) << "no fill";

    QQuickItem* disabled = item("disabled");
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.4);
    disabled->setProperty("down", true);
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.4) << "also while pressed";
    QQuickItem* enabled = item("textRegular");
    enabled->setProperty("down", true);
    EXPECT_DOUBLE_EQ(enabled->opacity(), 0.75);
    enabled->setProperty("down", false);
    EXPECT_DOUBLE_EQ(enabled->opacity(), 1);
}

TEST_F(KitControls, TheLevelMeterGrowsWithTheRootOfTheLevel)
{
    QQuickItem* meter = item("meter");
    const struct { double level, width; } cases[] = {{0, 4}, {0.25, 120}, {0.7, 200}, {1, 200}, {-1, 4}};
    for (const auto& c : cases) {
        meter->setProperty("level", c.level);
        EXPECT_NEAR(meter->property("barWidth").toDouble(), c.width, 1e-4) << c.level;
    }
    EXPECT_EQ(item("narrow")->property("barWidth").toDouble(), 4) << "never narrower than 4";
}

TEST_F(KitControls, BadgesChipsSectionsStepsAndTitlesKeepTheirShape)
{
    EXPECT_EQ(item("badge")->implicitWidth(), 32);

    QQuickItem* chips = item("chips");
    EXPECT_EQ(chips->implicitHeight(), 34);
    QQuickItem* selectedChip = findItem(chips, u"chip1"_s);
    ASSERT_TRUE(selectedChip);
    EXPECT_TRUE(selectedChip->property("selected").toBool());
    EXPECT_FALSE(findItem(chips, u"chip0"_s)->property("selected").toBool());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, selectedChip->mapToScene(QPointF(5, 5)).toPoint());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, selectedChip->mapToScene(QPointF(5, 5)).toPoint());
    EXPECT_EQ(window->property("selected").toStringList(), (QStringList{u"周"_s, u"周"_s})) << "the caller selects";
    EXPECT_TRUE(selectedChip->property("checked").toBool()) << "a press leaves the chosen chip checked";
    QQuickItem* other = findItem(chips, u"chip0"_s);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, other->mapToScene(QPointF(5, 5)).toPoint());
    EXPECT_FALSE(other->property("checked").toBool()) << "until the caller selects it";
    EXPECT_FALSE(findItem(item("noChip"), u"chip0"_s)->property("selected").toBool());
    EXPECT_FALSE(findItem(item("noChip"), u"chip1"_s)->property("selected").toBool());

    QQuickItem* section = item("section");
    const QList<QQuickItem*> parts = section->childItems();
    ASSERT_GE(parts.size(), 3);
    EXPECT_FALSE(parts.at(2)->isVisible()) << "no footer";
    EXPECT_DOUBLE_EQ(section->height(), parts.at(1)->y() + parts.at(1)->height()) << "ends at the card";

    QQuickItem* steps = item("steps");
    EXPECT_EQ(visibleNamed(steps, u"checkmark.circle.fill"_s), 2) << "every step done";
    EXPECT_EQ(visibleNamed(steps, u"circle"_s), 0);
    steps->setProperty("current", -1);
    EXPECT_EQ(visibleNamed(steps, u"circle"_s), 2) << "every step waits";

    EXPECT_FALSE(findItem(item("noLede"), u"pageTitle.lede"_s)->isVisible());
    EXPECT_TRUE(findItem(item("emptyLede"), u"pageTitle.lede"_s)->isVisible()) << "an empty lede keeps its place";
}

namespace {

// Counts its paintings, drawn as the kit's painted items are or as Qt's own.
template <class Base>
class CountedPaint : public Base {
public:
    void paint(QPainter*) override { ++paints; }
    int paints = 0;
};
using ShownCounted = CountedPaint<ShownPaintedItem>;
using BareCounted = CountedPaint<QQuickPaintedItem>;

}  // namespace

// A painted item under a hidden layer is asked for its node all the same, and Qt's own paints an
// image of its size for it (the window's spotlight dim: a window-sized image at every start). The
// kit's paints once it shows; every painted item in src/ derives from it.
TEST(KitPainted, DrawsOnlyOnceShown)
{
    qmlRegisterType<ShownCounted>("KitPaintedTest", 1, 0, "ShownCounted");
    qmlRegisterType<BareCounted>("KitPaintedTest", 1, 0, "BareCounted");
    QQmlEngine engine;
    auto window = kitWindow(engine, R"(
import KitPaintedTest
Window {
    width: 300; height: 200
    Item {
        objectName: "layer"
        anchors.fill: parent
        visible: false
        ShownCounted { objectName: "shown"; anchors.fill: parent }
        BareCounted { objectName: "bare"; anchors.fill: parent }
    }
})");
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    auto* shown = static_cast<ShownCounted*>(findItem(*window, u"shown"_s));
    auto* bare = static_cast<BareCounted*>(findItem(*window, u"bare"_s));
    ASSERT_TRUE(shown && bare);
    // A frame drawn with both hidden: Qt's own has painted for it.
    ASSERT_TRUE(waitUntil([&] { return bare->paints > 0; }, std::chrono::seconds(30)));
    window->grabWindow();
    EXPECT_EQ(shown->paints, 0);

    findItem(*window, u"layer"_s)->setVisible(true);
    EXPECT_TRUE(waitUntil([&] { return shown->paints > 0; }, std::chrono::seconds(30)));

    const QDir src(QStringLiteral(ORLATCH_SOURCE_DIR));
    QStringList bareOnes;
    const QRegularExpression derives(uR"(public\s+QQuickPaintedItem\b)"_s);
    for (QDirIterator it(src.path(), {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        if (derives.match(QString::fromUtf8(f.readAll())).hasMatch() && !file.endsWith(u"ui/kit/ShownPaintedItem.h"_s))
            bareOnes << src.relativeFilePath(file);
    }
    EXPECT_TRUE(bareOnes.isEmpty()) << "painted items not of the kit's ShownPaintedItem: "
                                    << bareOnes.join(u", "_s).toStdString();
}

namespace {

// The frames a window draws and the distinct values of one property seen at them, from the first
// frame after `settle` until `over` has passed: counted over a stretch, not timed, so a loaded
// machine draws fewer, never more.
struct Frames {
    int count = 0;
    int values = 0;
    double seconds = 0;
    double perSecond() const { return count / seconds; }
};
Frames countFrames(QQuickWindow& window, QObject& item, const char* property, std::chrono::milliseconds over)
{
    Frames out;
    QSet<double> seen;
    QElapsedTimer clock;
    clock.start();
    const QMetaObject::Connection counting = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        ++out.count;
        seen.insert(item.property(property).toDouble());
    });
    waitUntil([&] { return clock.elapsed() >= over.count(); }, over + std::chrono::seconds(30));
    QObject::disconnect(counting);
    out.values = int(seen.size());
    out.seconds = clock.elapsed() / 1000.0;
    return out;
}

}  // namespace

// Every looping motion steps on the app's beat: a window whose only motion is a spinner or a
// pulse, or two spinners started apart, draws about nine frames a second (sixty with a Qt Quick
// animation), none while the motion's item is hidden or the desktop asks for less motion.
TEST(KitMotion, ALoopingMotionDrawsAFewFramesASecondAndNoneWhileStill)
{
    const struct {
        const char* name;
        const char* qml;
        const char* moves;
        double still;
    } cases[] = {
        {"spinner", R"(Spinner { objectName: "motion" })", "rotation", 0},
        {"pulse", R"(Rectangle {
            objectName: "motion"; width: 8; height: 8; radius: 4; color: Theme.brand
            opacity: 1 - 0.7 * beat.wave
            SteppedMotion { id: beat; running: true; steps: 16 }
        })", "opacity", 1},
        {"two spinners", R"(Row { Spinner { objectName: "motion" } Spinner { objectName: "late"; visible: false } })", "rotation", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQmlEngine engine;
        auto window = kitWindow(engine, "Window { width: 120; height: 60; color: \"white\"\n" + QByteArray(c.qml) + "\n}");
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
        QQuickItem* motion = findItem(*window, u"motion"_s);
        ASSERT_TRUE(motion);
        countFrames(*window, *motion, c.moves, std::chrono::milliseconds(300));  // the first frames
        if (QQuickItem* late = findItem(*window, u"late"_s))
            late->setVisible(true);

        const Frames moving = countFrames(*window, *motion, c.moves, std::chrono::seconds(2));
        EXPECT_GE(moving.values, 4) << "it moves";
        EXPECT_LE(moving.perSecond(), 12.0) << moving.count << " frames in " << moving.seconds << " s";

        // Hidden, then shown with the desktop asking for less motion: it stands at rest and draws nothing.
        for (const bool reduce : {false, true}) {
            SCOPED_TRACE(reduce ? "less motion" : "hidden");
            Theme::instance()->setReduceMotion(reduce);
            motion->setVisible(reduce);
            if (QQuickItem* late = findItem(*window, u"late"_s))
                late->setVisible(reduce);
            countFrames(*window, *motion, c.moves, std::chrono::milliseconds(200));
            EXPECT_DOUBLE_EQ(motion->property(c.moves).toDouble(), c.still);
            EXPECT_EQ(countFrames(*window, *motion, c.moves, std::chrono::milliseconds(600)).count, 0);
        }
        Theme::instance()->setReduceMotion(false);
    }
}

// A meter over a level that stands still wakes nothing: the app's beat runs only while the
// drawn value lags behind the level (the idle window's wake-ups), and a new level is drawn on it.
TEST(KitMotion, AStillLevelWakesNoBeat)
{
    QQmlEngine engine;
    auto window = kitWindow(engine, R"(Window { width: 220; height: 40; color: "white"
        LevelMeter { objectName: "meter"; width: 200; level: 0.3 } })");
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    QQuickItem* bar = findItem(*window, u"levelMeter.bar"_s);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitUntil([] { return !SteppedMotion::beating(); }, std::chrono::seconds(30)));
    const double before = bar->width();
    QTest::qWait(3 * SteppedMotion::beatMs);
    EXPECT_FALSE(SteppedMotion::beating()) << "the beat came back with nothing to draw";

    findItem(*window, u"meter"_s)->setProperty("level", 0.8);
    EXPECT_TRUE(waitUntil([&] { return bar->width() > before; }, std::chrono::seconds(30))) << "the new level is drawn";
    EXPECT_TRUE(waitUntil([] { return !SteppedMotion::beating(); }, std::chrono::seconds(30)))
        << "the beat goes on once the level is drawn";
}

// Symbols come from the kit's own folder by name; a name never reaches another file.
TEST(KitSymbols, AreFoundByNameInTheKitsFolderOnly)
{
    for (const char* name : {"checkmark.square", "square", "text.magnifyingglass", "plus", "play.fill",
                             "checkmark.circle.fill", "circle", "ellipsis", "square.and.arrow.up"}) {
        const QByteArray svg = SymbolIcon::drawing(QString::fromLatin1(name), QColor(0x12, 0x34, 0x56));
        EXPECT_TRUE(svg.startsWith("<svg")) << name;
        EXPECT_TRUE(svg.contains("#123456")) << name << ": drawn in the colour asked for";
        EXPECT_FALSE(svg.contains("currentColor")) << name;
    }
    for (const QString& name : {u""_s, u"nosuch"_s, u"../icons/plus"_s, u"icons/plus"_s, u"/etc/passwd"_s,
                                u":/qt-project.org/imports/Orlatch/Kit/icons/plus"_s, u"plus.svg#"_s})
        EXPECT_TRUE(SymbolIcon::drawing(name, Qt::black).isEmpty()) << name.toStdString();
}

// A part made a little each frame that is hidden or switched for another while Qt is still
// completing it is finished first and only then let go: dropped half made, its objects would
// live on pointing at their freed maker (the recording page's heap corruption).
TEST(StepLoader, APartLeftWhileBeingMadeIsFinishedFirst)
{
    const struct {
        const char* change;
        bool value;
        const char* then;  // what the loader shows afterwards
    } cases[] = {{"shown", false, ""}, {"second", true, "other"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        QQmlEngine engine;
        auto window = kitWindow(engine, R"(
Window {
    id: root
    width: 200; height: 200
    property bool shown: false
    property bool second: false
    property int completed: 0
    StepLoader {
        objectName: "loader"
        shown: root.shown
        part: root.second ? other : slow
    }
    Component {
        id: slow
        Item {
            objectName: "slow"
            // Each binding some milliseconds of work: Qt completes the part over many frames.
            function work() { let s = 0; for (let i = 0; i < 1000000; ++i) s += Math.sqrt(i); return s }
            property real a0: work(); property real a1: work(); property real a2: work(); property real a3: work()
            property real a4: work(); property real a5: work(); property real a6: work(); property real a7: work()
            property real a8: work(); property real a9: work(); property real a10: work(); property real a11: work()
            Component.onCompleted: ++root.completed
        }
    }
    Component { id: other; Item { objectName: "other" } }
})");
        ASSERT_TRUE(window);
        // The window paces the making, as the app's engine has it.
        engine.setIncubationController(window->incubationController());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
        QQuickItem* loader = findItem(*window, u"loader"_s);
        ASSERT_TRUE(loader);
        const auto status = [loader] { return loader->property("status").toInt(); };
        const int loading = 2;  // Loader.Loading

        // The part's objects are made and Qt is completing them.
        window->setProperty("shown", true);
        ASSERT_TRUE(waitUntil([&] { return findItem(loader, u"slow"_s) != nullptr || status() != loading; },
                              std::chrono::seconds(30)));
        ASSERT_EQ(status(), loading) << "the part was made in one go";
        ASSERT_EQ(window->property("completed").toInt(), 0);

        window->setProperty(c.change, c.value);
        EXPECT_EQ(window->property("completed").toInt(), 1) << "the part was let go half made";
        EXPECT_TRUE(waitUntil([&] {
            const auto* item = loader->property("item").value<QQuickItem*>();
            return (item ? item->objectName() : QString()) == QString::fromLatin1(c.then) && status() != loading;
        }, std::chrono::seconds(30)));
    }
}

// A part the loader lets go leaves the window at once (nothing of it takes input or is reached
// with Tab) and is then taken down a few objects a turn, its rows and its inner parts before the
// part itself, instead of in one deferred deletion; a loader that goes takes what is left at once.
TEST(StepLoader, APartLetGoLeavesTheWindowAtOnceAndGoesInPieces)
{
    for (const bool windowCloses : {false, true}) {
        SCOPED_TRACE(windowCloses ? "the window closes midway" : "taken down to the end");
        QQmlEngine engine;
        auto window = kitWindow(engine, R"(
Window {
    id: root
    width: 300; height: 300
    property bool second: false
    property int pressed: 0
    StepLoader {
        objectName: "loader"
        anchors.fill: parent
        part: root.second ? other : first
    }
    Component {
        id: first
        Column {
            objectName: "first"
            KestButton { objectName: "firstButton"; text: "一"; onClicked: ++root.pressed }
            Repeater { model: 100; Rectangle { objectName: "row"; width: 10; height: 1 } }
            StepLoader {
                objectName: "inner"
                part: Column { Repeater { model: 60; Text { text: "行"; textFormat: Text.PlainText } } }
            }
        }
    }
    Component { id: other; Item { objectName: "other"; KestButton { objectName: "otherButton"; text: "二" } } }
})");
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
        QQuickItem* inner = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            inner = findItem(*window, u"inner"_s);
            return inner && inner->property("status").toInt() == 1;  // Loader.Ready
        }, std::chrono::seconds(30)));
        QPointer<QQuickItem> first = findItem(*window, u"first"_s);
        QPointer<QQuickItem> button = findItem(*window, u"firstButton"_s);
        ASSERT_TRUE(first && button);
        // Every item of the part, the rows its Repeaters made among them, and the turn each went in.
        std::vector<QPointer<QQuickItem>> items;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            items.emplace_back(at);
            for (QQuickItem* child : at->childItems())
                collect(child);
        };
        collect(first);
        ASSERT_GT(items.size(), 160u);
        int turn = 0;
        std::set<int> turns;
        for (const auto& at : items)
            QObject::connect(at, &QObject::destroyed, [&] { turns.insert(turn); });

        window->setProperty("second", true);
        ASSERT_TRUE(first) << "let go in the same turn";
        EXPECT_EQ(first->window(), nullptr);
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(findItem(*window, u"first"_s), nullptr);
        ASSERT_TRUE(waitUntil([&] { return findItem(*window, u"otherButton"_s) != nullptr; }, std::chrono::seconds(30)));
        // Tab goes round the window without meeting it, and a click where its button was presses nothing.
        QQuickItem* reached = window->contentItem();
        for (int i = 0; i < 20; ++i) {
            reached = reached->nextItemInFocusChain(true);
            ASSERT_TRUE(reached);
            EXPECT_EQ(std::count(items.begin(), items.end(), reached), 0) << "Tab reached " << qPrintable(reached->objectName());
        }
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(window->property("pressed").toInt(), 0);

        if (windowCloses) {
            ++turn;
            QCoreApplication::processEvents();
            window.reset();
            EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const auto& at) { return bool(at); }))
                << "left behind by the window";
            EXPECT_FALSE(Teardown::shared().busy());
            continue;
        }
        // Gone within a bounded number of turns, over several of them, the part itself last.
        for (turn = 1; first && turn < 10'000; ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(first) << "still there after " << turn << " turns";
        EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const auto& at) { return bool(at); }));
        EXPECT_GT(turns.size(), 3u) << "taken down in one go";
        EXPECT_FALSE(Teardown::shared().busy());
    }
}

// A window-wide key is free only while its page is shown, the keyboard is in no
// text field, no input method composes and no control reached with Tab has it.
TEST(WindowKeys, FreeOnlyWhileNoFieldOrControlHasTheKeys)
{
    QQmlEngine engine;
    const auto window = kitWindow(engine, R"(
Window {
    width: 300; height: 300
    property alias free: shortcut.enabled
    Column {
        Item { objectName: "plain"; width: 10; height: 10 }
        TextInput { objectName: "field"; width: 100; height: 20 }
        TextEdit { objectName: "readOnly"; width: 100; height: 20; readOnly: true; text: "x" }
        KestButton { objectName: "button"; text: "b" }
    }
    Shortcut { id: shortcut; sequence: "Return"; enabled: WindowKeys.free }
    property alias pageFree: pageKey.enabled
    Item { objectName: "page"; Shortcut { id: pageKey; sequence: "Space"; enabled: WindowKeys.free } }
})");
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    const auto free = [&] { return window->property("free").toBool(); };
    EXPECT_TRUE(free());
    struct Case {
        const char* name;
        bool free;
    };
    for (const Case c : {Case{"field", false}, Case{"plain", true}, Case{"button", false}, Case{"readOnly", true}}) {
        findItem(*window, QString::fromLatin1(c.name))->forceActiveFocus();
        EXPECT_EQ(free(), c.free) << c.name;
    }
    // A field made read-only gives the keys back; one composing holds them.
    QQuickItem* field = findItem(*window, u"field"_s);
    field->forceActiveFocus();
    field->setProperty("readOnly", true);
    EXPECT_TRUE(free());
    field->setProperty("readOnly", false);
    EXPECT_FALSE(free());

    // A page's key acts only while the page is shown.
    findItem(*window, u"plain"_s)->forceActiveFocus();
    const auto pageFree = [&] { return window->property("pageFree").toBool(); };
    ASSERT_TRUE(QTest::qWaitFor(pageFree, 30'000));
    findItem(*window, u"page"_s)->setVisible(false);
    EXPECT_FALSE(pageFree()) << "a hidden page's key";
    EXPECT_TRUE(free());
}

// Every kit control that Tab reaches acts on Space, Return and Enter alike, once
// per press, even where the instance adds key handlers of its own that press it
// again (as views once did); a switch turns over, the Pressable that makes drawn
// rows controls asks for its menu with the Menu key and Shift+F10.
TEST(KitKeys, EveryControlActsOncePerSpaceReturnAndEnter)
{
    QQmlEngine engine;
    auto window = kitWindow(engine, R"(
import QtQuick.Templates as T
Window {
    width: 600; height: 400
    property var acted: ({})
    property int menus: 0
    function act(name) { const a = acted; a[name] = (a[name] || 0) + 1; acted = a }
    Column {
        KestButton { objectName: "button"; text: "开始"; onClicked: act(objectName)
                     Keys.onReturnPressed: clicked(); Keys.onEnterPressed: clicked(); Keys.onSpacePressed: clicked() }
        HoverRow { objectName: "row"; text: "一行"; onClicked: act(objectName); Keys.onReturnPressed: clicked() }
        BrandSwitch { objectName: "switch"; text: "开关"; onClicked: act(objectName); Keys.onReturnPressed: clicked() }
        EyebrowButton { objectName: "eyebrow"; onClicked: act(objectName); Keys.onEnterPressed: clicked() }
        StampButton { objectName: "stamp"; text: "01:02"; onClicked: act(objectName); Keys.onSpacePressed: clicked() }
        ToolbarIcon { objectName: "tool"; symbol: "plus"; onClicked: act(objectName); Keys.onReturnPressed: act(objectName) }
        SegmentedChips { items: ["日"]; onSelect: act("chip0") }
        Rectangle {
            width: 100; height: 30
            Pressable { objectName: "pressable"; anchors.fill: parent; name: "画的按钮"; hasMenu: true
                        onActivated: act(objectName); onMenuRequested: menus++
                        Keys.onReturnPressed: activated(); Keys.onSpacePressed: activated() }
        }
        // A check box that only asks, as the vocabulary's chips do: its next state is the present one.
        T.CheckBox { objectName: "asks"; width: 20; height: 20; focusPolicy: Qt.TabFocus; PressKeys.enabled: true
                     nextCheckState: function () { return checkState }; onClicked: act(objectName)
                     onCheckedChanged: act("turned") }
    }
})");
    ASSERT_TRUE(window);
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30'000));
    const QStringList names{u"button"_s, u"row"_s,    u"switch"_s,    u"eyebrow"_s, u"stamp"_s,
                            u"tool"_s,   u"chip0"_s, u"pressable"_s, u"asks"_s};
    for (const QString& name : names) {
        QQuickItem* control = findItem(*window, name);
        ASSERT_TRUE(control) << name.toStdString();
        control->forceActiveFocus(Qt::TabFocusReason);
        int presses = 0;
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(window.get(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(window->property("acted").toMap().value(name).toInt(), ++presses)
                << name.toStdString() << " after " << QKeySequence(key).toString().toStdString();
        }
        // A key held down presses once.
        QTest::keyPress(window.get(), Qt::Key_Return);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(window.get(), &repeat);
        QTest::keyRelease(window.get(), Qt::Key_Return);
        EXPECT_EQ(window->property("acted").toMap().value(name).toInt(), ++presses) << name.toStdString() << " held";
    }
    EXPECT_FALSE(findItem(*window, u"switch"_s)->property("checked").toBool()) << "four presses turn it over and back";
    EXPECT_EQ(window->property("acted").toMap().value(u"turned"_s).toInt(), 0) << "the check box asks, never turns";
    QQuickItem* pressable = findItem(*window, u"pressable"_s);
    pressable->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Menu);
    QTest::keyClick(window.get(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(window->property("menus").toInt(), 2);
}

// What a screen reader hears of each control, whether it was running before the
// controls were made or came after: the role and the state the control shows.
TEST(KitAccess, EachControlsRoleAndStateHoweverLateTheScreenReaderComes)
{
    for (const bool early : {true, false}) {
        QAccessible::setActive(early);
        QQmlEngine engine;
        auto window = kitWindow(engine, R"(
Window {
    width: 600; height: 400
    Column {
        SegmentedChips { items: ["日", "周"]; selection: "周" }
        BrandSwitch { objectName: "switch"; text: "开关"; checked: true }
        HoverRow { objectName: "row"; text: "一行" }
        Row {
            PageTabButton { objectName: "tab0"; text: "常规"; selected: true }
            PageTabButton { objectName: "tab1"; text: "关于" }
            ChoiceButton { objectName: "choice"; text: "全部录音"; selected: true }
        }
        Rectangle {
            width: 100; height: 30
            Pressable { objectName: "radio"; anchors.fill: parent; name: "选项"; role: Accessible.RadioButton
                        checkable: true; checked: true }
        }
        Rectangle {
            width: 100; height: 30
            Pressable { objectName: "header"; anchors.fill: parent; name: "一节"; checkable: true; checked: true }
        }
    }
})");
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
        QAccessible::setActive(true);
        const struct {
            QString objectName;
            QAccessible::Role role;
            bool checked;
        } controls[] = {
            {u"chip0"_s, QAccessible::RadioButton, false}, {u"chip1"_s, QAccessible::RadioButton, true},
            {u"switch"_s, QAccessible::CheckBox, true},     {u"row"_s, QAccessible::Button, false},
            {u"radio"_s, QAccessible::RadioButton, true},   {u"header"_s, QAccessible::Button, true},
            {u"tab0"_s, QAccessible::PageTab, true},        {u"tab1"_s, QAccessible::PageTab, false},
            {u"choice"_s, QAccessible::RadioButton, true},
        };
        for (const auto& c : controls) {
            const std::string what = c.objectName.toStdString() + (early ? " (early)" : " (late)");
            QQuickItem* item = findItem(*window, c.objectName);
            ASSERT_TRUE(item) << what;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
            ASSERT_TRUE(a) << what;
            EXPECT_EQ(a->role(), c.role) << what;
            // A tab is the one shown by being selected; any other control by being checked.
            const QAccessible::State state = a->state();
            EXPECT_EQ(bool(c.role == QAccessible::PageTab ? state.selected : state.checked), c.checked) << what;
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << what;
        }
    }
    QAccessible::setActive(false);
}
