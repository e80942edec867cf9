#include "base/ShownNames.h"

#include "support/Canaries.h"
#include "support/Testing.h"

#include <QFont>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// Where the text lays out the characters from `from` to `to` (logical positions), left
// to right: the x of each one's leading edge on one long line.
std::vector<qreal> edges(const QString& text, qsizetype from, qsizetype to)
{
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100'000);
    layout.endLayout();
    std::vector<qreal> out;
    for (qsizetype i = from; i < to; ++i)
        out.push_back(line.cursorToX(int(i)));
    return out;
}

bool readsLeftToRight(const QString& text, qsizetype from, qsizetype to)
{
    const std::vector<qreal> x = edges(text, from, to);
    return std::is_sorted(x.begin(), x.end()) && x.front() < x.back();
}

}  // namespace

// A right-to-left override in a name: alone, the name reads as typed; inside a line
// of ours, so does the line after it. Shown as it stands, it turns both around.
TEST(ShownNames, AnOverrideInANameTurnsNothingAround)
{
    const QString name = canaries::rightToLeft;  // "Report " U+202E "gnp.exe draft"
    const qsizetype after = name.indexOf(u"gnp"_s);
    ASSERT_FALSE(readsLeftToRight(name, after, name.size())) << "the override as it stands turns the text";

    const QString alone = ShownNames::alone(name);
    EXPECT_TRUE(readsLeftToRight(alone, alone.indexOf(u"gnp"_s), alone.size()));

    const QString line = u"系列："_s + ShownNames::inLine(name) + u"，3 场 tail"_s;
    EXPECT_TRUE(readsLeftToRight(line, line.indexOf(u"gnp"_s), line.indexOf(u"draft"_s) + 5));
    EXPECT_TRUE(readsLeftToRight(line, line.indexOf(u"，3"_s), line.size())) << "our words after the name";
    EXPECT_GT(edges(line, line.indexOf(u"，3"_s), line.indexOf(u"，3"_s) + 1).front(),
              edges(line, line.indexOf(u"draft"_s) + 4, line.indexOf(u"draft"_s) + 5).front())
        << "and after it on the line";
}

TEST(ShownNames, ANameInALineIsIsolatedWithItsOwnIsolatesBalanced)
{
    const QChar fsi(0x2068), rli(0x2067), pdi(0x2069);
    const struct {
        QString name, inLine;
    } cases[] = {
        {u"周会"_s, fsi + u"周会"_s + pdi},
        {u""_s, QString(fsi) + pdi},
        {u"a"_s + pdi + u"b"_s, fsi + u"ab"_s + pdi},  // a stray closing would end ours early
        {u"a"_s + rli + u"b"_s, fsi + u"a"_s + rli + u"b"_s + pdi + pdi},  // one left open is closed
        {u"<b>x</b>"_s, fsi + u"<b>x</b>"_s + pdi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownNames::inLine(c.name), c.inLine) << c.name.toStdString();
    EXPECT_EQ(ShownNames::alone(u"周会 <b>x</b>"_s), u"周会 <b>x</b>"_s) << "nothing but overrides changes";
}

// A notice's name: on one line and cut, whole characters, with an ellipsis.
TEST(ShownNames, ANameForALineOfOthersIsOneLineAndCut)
{
    const QChar fsi(0x2068), pdi(0x2069);
    const struct {
        QString name;
        qsizetype limit;
        QString inLine;
    } cases[] = {
        {canaries::longCJK, 60, fsi + canaries::longCJK.left(59) + u"…"_s + pdi},
        {canaries::lineBreak, 60, fsi + u"第一行 第二行"_s + pdi},
        {canaries::tab, 60, fsi + u"左 右"_s + pdi},
        {u"ab👩‍💻cd"_s, 4, fsi + u"ab👩‍💻…"_s + pdi},  // the family of code points is one character
        {u"短"_s, 1, fsi + u"短"_s + pdi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownNames::inLine(c.name, c.limit), c.inLine) << c.name.toStdString();
}
