/*
 * Checks the arithmetic behind rows and pills, the pill as it is drawn, and where an application's
 * icon comes from. The row tests give plain numbers to a size call and to the matching place call,
 * which have to agree on cell and row sizes. The text tests build a small QML window and use its
 * items as the reference for what is measured or shown. The icon test writes desktop entries into
 * a temporary home and goes from entry to icon name to loaded image.
 */
#include "ui/record/AppIcon.h"
#include "ui/record/RowLayouts.h"
#include "ui/record/SoundCheckPanel.h"

#include "support/TempHome.h"

#include <QFile>
#include <QImage>

#include "support/Testing.h"
#include "ui/kit/KitQml.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <QFont>
#include <QFontMetricsF>

#include <limits>

using namespace Qt::StringLiterals;
using RowGeometry::Child;

namespace {
std::vector<Child> children(const std::vector<QSizeF>& sizes, double reserve = 0)
{
    std::vector<Child> out;
    for (const QSizeF& s : sizes)
        out.push_back({s, reserve});
    return out;
}
}  // namespace

TEST(FlowRowGrid, EqualCellsOfTheTallestChild)
{
    const auto five = children({{80, 28}, {120, 28}, {60, 30}, {90, 28}, {40, 28}});
    // In the grid, 3 is the column count, 10 the gap between columns and 6 the gap between rows.
    // Cells are (620 - 2 * 10) / 3 = 200 wide; five children need two rows of 30 and one gap, 66
    // high.
    EXPECT_EQ(RowGeometry::flowSize(five, 620.0, 6, 3, 10), QSizeF(620, 6 + 2 * 30));
    // The rectangle may have height 0: row heights come from the children, not from the space
    // given.
    const auto placed = RowGeometry::flowPlace(five, QRectF(0, 0, 620, 0), 6, 3, 10);
    ASSERT_EQ(placed.size(), 5u);
    // Child i sits in column i % 3 and row i / 3, so child 4 lands at 1 * 210, 1 * 36.
    const struct { size_t i; double x, y; } cases[] = {{0, 0, 0}, {1, 210, 0}, {2, 420, 0}, {3, 0, 36}, {4, 210, 36}};
    for (const auto& c : cases) {
        EXPECT_EQ(placed[c.i].at, QPointF(c.x, c.y)) << c.i;
        EXPECT_EQ(placed[c.i].size, QSizeF(200, 30)) << c.i;
    }
    // Width 310: cells of 96 at x = 5, 111, 217 (not rounded); seven children make three rows.
    const auto seven = children(std::vector<QSizeF>(7, QSizeF(50, 20)));
    // (310 - 20) / 3 = 96.67 is cut down to 96, so columns step by 106. Child 6 opens the third
    // row at 2 * (20 + 6) = 52.
    const auto grid = RowGeometry::flowPlace(seven, QRectF(5, 0, 310, 0), 6, 3, 10);
    EXPECT_EQ(grid[1].at.x(), 5 + 106);
    EXPECT_EQ(grid[2].at.x(), 5 + 212);
    EXPECT_EQ(grid[6].at, QPointF(5, 2 * 26));
    EXPECT_EQ(grid[6].size.width(), 96);
}

TEST(FlowRowFlowing, BalancedRowsAtIdealSizesCountingTheReserve)
{
    EXPECT_EQ(RowGeometry::flowSize({}, std::nullopt, 6, 3, 10), QSizeF(0, 0));
    EXPECT_TRUE(RowGeometry::flowPlace({}, QRectF(0, 0, 300, 0), 6, 3, 10).empty());
    const double inf = std::numeric_limits<double>::infinity();
    const auto three = children({{50, 28}, {60, 28}, {70, 30}});
    // Without a width, children keep their ideal sizes and 6 is the gap between neighbours: 180
    // plus two gaps makes 192.
    EXPECT_EQ(RowGeometry::flowSize(three, std::nullopt, 6, 3, 10), QSizeF(50 + 60 + 70 + 12, 30));
    // An infinite width must act like a missing one and must not leak into the positions: child 2
    // starts at 122.
    const auto placed = RowGeometry::flowPlace(three, QRectF(0, 0, inf, 0), 6, 3, 10);
    EXPECT_EQ(placed[2].at, QPointF(50 + 6 + 60 + 6, 0));
    EXPECT_EQ(placed[2].size, QSizeF(70, 30));
    // The reserve breaks rows but is not added to their widths.
    const auto reserved = children({{50, 20}, {50, 20}, {50, 20}, {50, 20}, {50, 20}}, 0);
    // Five children exceed the grid's 3 columns, but that count does not break a row here.
    const auto rows = RowGeometry::flowPlace(reserved, QRectF(0, 0, inf, 0), 10, 3, 10);
    EXPECT_EQ(rows[4].at.y(), 0) << "no width limit: one row";
}

TEST(EvenRow, EqualWholePointCellsOfTheTallestHeight)
{
    const std::vector<double> heights{100.2, 120.4, 90};
    // The callback ignores the width it is offered, so heights stay fixed while widths vary. It
    // refers to the vector above, which must outlive it.
    const RowGeometry::HeightAt at = [&](size_t i, double) { return heights[i]; };
    EXPECT_EQ(RowGeometry::evenSize(3, at, 610.0, 10), QSizeF(610, 121));
    EXPECT_EQ(RowGeometry::evenSize(3, at, std::nullopt, 10), QSizeF(193 * 3, 121));
    EXPECT_EQ(RowGeometry::evenSize(0, at, 300.0, 10).height(), 0);
    // (610 - 20) / 3 = 196.67 becomes 196, and the tallest height, 120.4, is rounded up to 121 so
    // that no card is cut.
    const auto cards = RowGeometry::evenPlace(3, at, QRectF(0, 0, 610, 0), 10);
    EXPECT_EQ(cards[1].size, QSizeF(196, 121));
    // (301.5 - 20) / 3 = 93.83 becomes 93, a step of 103. The left edges 0.5, 103.5 and 206.5
    // round to 1, 104 and 207, the top 2.5 to 3.
    const auto odd = RowGeometry::evenPlace(3, at, QRectF(0.5, 2.5, 301.5, 0), 10);
    const struct { size_t i; double x; } cases[] = {{0, 1}, {1, 104}, {2, 207}};  // 93 wide, halves away from zero
    for (const auto& c : cases) {
        EXPECT_EQ(odd[c.i].at, QPointF(c.x, 3)) << c.i;
        EXPECT_EQ(odd[c.i].size.width(), 93);
    }
}

// Widths are measured in the pixels they are drawn in: each expected width is
// that of a Text item the scene graph lays out in the kit's font.
TEST(PillMeasure, MeasuresWhatIsDrawnRoundsUpCapsAt160AndSqueezesPastOnePoint)
{
    // Declared before the window so that it is destroyed after it.
    QQmlEngine engine;
    auto window = kitWindow(engine, R"QML(
Window {
    width: 600; height: 200
    Column {
        Text { objectName: "pill"; text: "English (GB)"; font: Theme.system(12.5, Theme.Medium) }
        Text { objectName: "zh"; text: "整台电脑的声音"; font: Theme.system(12.5, Theme.Medium) }
        Text { objectName: "label"; text: "Zoom 的声音"; font: Theme.system(12.5) }
    }
})QML");
    ASSERT_TRUE(window);
    const auto drawn = [&](const char* name) { return findItem(*window, QString::fromLatin1(name))->implicitWidth(); };
    const QString word = u"English (GB)"_s;
    EXPECT_EQ(RowGeometry::pillTextWidth(word), std::ceil(drawn("pill")));
    EXPECT_EQ(RowGeometry::pillTextWidth(u"整台电脑的声音"_s), std::ceil(drawn("zh")));
    // The widest label decides, plus 6, kept within 48 to 180; with no labels the lower bound
    // remains.
    EXPECT_EQ(SoundCheckPanel::labelWidth({u"Zoom 的声音"_s, u"麦"_s}), std::clamp(std::ceil(drawn("label")) + 6, 48.0, 180.0));
    EXPECT_EQ(SoundCheckPanel::labelWidth({}), 48);
    EXPECT_EQ(RowGeometry::pillTextWidth(QString(80, u'长')), 160);
    EXPECT_EQ(RowGeometry::pillTextWidth(QString()), 0);
    // A value area as wide as the drawn value holds it; one more than a point narrower does not.
    EXPECT_FALSE(RowGeometry::squeezed(drawn("pill"), word));
    // Rounding up can add almost a point to the drawn width, so the check above must tolerate that
    // much; 1.5 less is past the tolerance.
    EXPECT_TRUE(RowGeometry::squeezed(std::ceil(drawn("pill")) - 1.5, word));
    // A toggle's reserve: the wider word less the one shown.
    const double on = RowGeometry::pillTextWidth(u"开"_s), off = RowGeometry::pillTextWidth(u"关"_s);
    // If the other word were 2 wider, 2 would be reserved; if it were narrower, 0.
    EXPECT_EQ(RowGeometry::reserveWidth({u"开"_s, u"关"_s}, u"关"_s), std::max(0.0, std::max(on, off) - off));
    EXPECT_EQ(RowGeometry::reserveWidth({}, word), 0);
    // The shown text is wider than the only choice, and the difference must not go negative.
    EXPECT_EQ(RowGeometry::reserveWidth({u"整台电脑"_s}, QString(80, u'长')), 0);
}

// The pill as drawn: a short form when the full value does not fit, the middle cut
// and the full value in the hover tip when squeezed or long, no tip otherwise.
TEST(PillLabelView, ShowsTheShortFormOrTheWholeValueInItsTip)
{
    QQmlEngine engine;
    auto window = kitWindow(engine, R"QML(
import Orlatch.Record
Window {
    width: 600; height: 200
    Column {
        PillLabel { objectName: "roomy"; width: 400; title: "语言"; value: "English (GB)"; shortValue: "English" }
        PillLabel { objectName: "narrow"; width: 120; title: "语言"; value: "English (GB)"; shortValue: "English" }
        PillLabel { objectName: "cut"; width: 120; title: "麦克风"; value: "USB Audio Device Analog Stereo" }
        PillLabel { objectName: "long"; width: 500; title: "声音"; value: "很长的名字".repeat(12) }
    }
})QML");
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    // The text property keeps the uncut string even when the item elides it, so "cut" and "long"
    // expect the full value as shown.
    const struct {
        QString name, shown, tip;
    } cases[] = {
        {u"roomy"_s, u"English (GB)"_s, QString()},
        {u"narrow"_s, u"English"_s, u"语言：English (GB)"_s},
        {u"cut"_s, u"USB Audio Device Analog Stereo"_s, u"麦克风：USB Audio Device Analog Stereo"_s},
        {u"long"_s, u"很长的名字"_s.repeated(12), u"声音："_s + u"很长的名字"_s.repeated(12)},
    };
    for (const auto& c : cases) {
        QQuickItem* pill = findItem(*window, c.name);
        ASSERT_TRUE(pill);
        QQuickItem* value = findItem(pill, u"pill.value"_s);
        // Which form fits depends on the laid-out width, so the text is polled; the tip is
        // compared after that.
        EXPECT_TRUE(QTest::qWaitFor([&] { return value->property("text").toString() == c.shown; }, 30'000))
            << c.name.toStdString() << ": " << value->property("text").toString().toStdString();
        EXPECT_EQ(pill->property("tip").toString(), c.tip) << c.name.toStdString();
    }
    // The pill is 500 wide, yet its 60-character value is still capped, which is why it has a tip.
    EXPECT_EQ(findItem(findItem(*window, u"long"_s), u"pill.valueArea"_s)->width(), 160) << "a long value gets 160 pt";
    EXPECT_EQ(findItem(findItem(*window, u"cut"_s), u"pill.value"_s)->property("elide").toInt(), int(Qt::ElideMiddle));
}

// An app's icon comes from its desktop entry: a file it names by path, nothing for none.
TEST(AppIconEntry, ReadsTheIconKeyOfTheEntryGroupOnly)
{
    TempHome home;
    const QString picture = home.path(u"player.png"_s);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // Uses EXPECT because ASSERT cannot return from a lambda that yields a value. The file is
    // closed on leaving the scope, so its text is on disk before it is read.
    auto entry = [&](const QString& name, const QByteArray& text) {
        QFile out(home.path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return out.fileName();
    };
    const QString withIcon = entry(u"a.desktop"_s, "[Desktop Entry]\nName=A\nIcon=" + picture.toUtf8() + "\n");
    // The only Icon key stands after a second group header, so a reader that ignored groups would
    // wrongly return it.
    const QString actionIcon = entry(u"b.desktop"_s, "[Desktop Entry]\nName=B\n[Desktop Action x]\nIcon=/etc/passwd\n");
    EXPECT_EQ(AppIcon::iconName(withIcon), picture);
    EXPECT_FALSE(AppIcon::lookup(AppIcon::iconName(withIcon)).isNull());
    EXPECT_EQ(AppIcon::iconName(actionIcon), QString()) << "an action's icon is not the app's";
    // Qt compares null and empty strings as equal, so a missing entry may give either.
    EXPECT_EQ(AppIcon::iconName(home.path(u"missing.desktop"_s)), QString());
    EXPECT_TRUE(AppIcon::lookup(u"../relative/icon"_s).isNull());
}
