/*
 * Checks how JSON values written loosely by a model become seconds, numbers, texts, flags and
 * lists, and which blocks ReportParse accepts or drops. A case is written as JSON source, turned
 * into a Qt value by json() or object(), and handed straight to the function under test. An input
 * that can't be read is expected to give nullopt, false or an empty result, not an error. The
 * tests share just the helpers and one constant, so they can run in any order.
 */
#include "report/Loose.h"
#include "report/ReportParse.h"

#include "support/Testing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One JSON value written as a model writes it.
QJsonValue json(const char* text)
{
    // A QJsonDocument holds an array or an object, so a bare scalar such as 90 is put into an
    // array and taken out again. If the text doesn't parse, the array is empty and at(0) gives
    // Undefined, so a typo in a case behaves like a missing value and raises no error here.
    const QByteArray wrapped = "[" + QByteArray(text) + "]";
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

// JSON that isn't an object turns into an empty object without an error.
QJsonObject object(const char* text) { return json(text).toObject(); }

// Undefined is what QJsonObject returns for a key it doesn't hold. It differs from a JSON null, so
// both are tested.
const QJsonValue absent = QJsonValue(QJsonValue::Undefined);

}  // namespace

// Clock text is read in base 60 from the right: "01:02:03" is 1 * 3600 + 2 * 60 + 3 = 3723. One
// pair of square brackets and outer spaces are allowed, so " [12:30] " is 750. Four parts, stray
// letters, unit text, booleans and null give nullopt.
TEST(Loose, Seconds)
{
    // The minus sign belongs to the first part alone: "-1:30" is -1 * 60 + 30 = -30, not -90.
    struct Case {
        QJsonValue value;
        std::optional<double> seconds;
    } cases[] = {
        {json(R"("[00:01:30]")"), 90},   {json(R"("1:30")"), 90},        {json("90"), 90},
        {json(R"("01:02:03")"), 3723},   {json(R"("95.5")"), 95.5},      {json(R"("1:2:3:4")"), std::nullopt},
        {json(R"("十分钟")"), std::nullopt}, {json(R"("1m30s")"), std::nullopt}, {json(R"(" [12:30] ")"), 750},
        {json(R"("1:3x")"), std::nullopt}, {json("true"), std::nullopt}, {json("null"), std::nullopt},
        {absent, std::nullopt},           {json(R"("")"), std::nullopt},  {json(R"("-1:30")"), -30},
    };
    // The value is wrapped in an array for the failure message because a QJsonDocument can't print
    // a bare scalar.
    for (const Case& c : cases)
        EXPECT_EQ(Loose::seconds(c.value), c.seconds) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
}

TEST(Loose, NumberTextAndFlag)
{
    // The percent sign is dropped without dividing, so "30%" is 30 and not 0.3.
    EXPECT_EQ(Loose::number(json(R"("30%")")), 30);
    EXPECT_EQ(Loose::number(json(R"(" 30 % ")")), 30);
    EXPECT_EQ(Loose::number(json(R"("12.5")")), 12.5);
    // Thousands separators are refused, not skipped. The \t in the next case is a JSON escape, so
    // that text starts with a real tab, which is refused although spaces are trimmed.
    EXPECT_FALSE(Loose::number(json(R"("1,000")")));
    EXPECT_FALSE(Loose::number(json(R"("\t5")")));
    EXPECT_FALSE(Loose::number(json(R"("inf")")));
    EXPECT_FALSE(Loose::number(json("true")));
    EXPECT_FALSE(Loose::number(absent));

    EXPECT_EQ(Loose::text(json("3")), u"3"_s);
    EXPECT_EQ(Loose::text(json("2.5")), u"2.5"_s);
    EXPECT_EQ(Loose::text(json(R"("  讲者 \n")")), u"讲者"_s);
    // QString equality doesn't tell a null string from an empty one, so these checks prove that no
    // text came out, not which of the two it was.
    for (const char* empty : {"true", "null", "[1]", R"({"a":1})"})
        EXPECT_EQ(Loose::text(json(empty)), QString()) << empty;
    EXPECT_EQ(Loose::text(absent), QString());

    // A lone string isn't promoted to a list of one. Inside an array a number becomes text, and
    // empty or null elements are dropped, so positions in the result don't match the input.
    EXPECT_EQ(Loose::texts(json(R"("single")")), QStringList());
    EXPECT_EQ(Loose::texts(json(R"(["", 4, "要点", null])")), (QStringList{u"4"_s, u"要点"_s}));

    // The text must be exactly lower-case "true"; "True" and the number 1 count as false.
    EXPECT_TRUE(Loose::flag(json("true")));
    EXPECT_TRUE(Loose::flag(json(R"("true")")));
    EXPECT_FALSE(Loose::flag(json(R"("True")")));
    EXPECT_FALSE(Loose::flag(json("1")));
    EXPECT_EQ(Loose::objects(json(R"([{"a":1}, 2, "x", {"b":2}])")).size(), 2u);
}

// A block is dropped whole when too little usable content is left. Ratio parts of 60 and 50 add up
// to 110 and are refused, while 60 and 45 make 105 and pass. With 60, 30 and 120 the block passes,
// so the 120 can't be in the sum; 60 + 30 = 90 remains.
TEST(ReportParse, BlocksByKind)
{
    // Compare needs two titled cards and refuses five; a card without a title doesn't count. The
    // calculator with an input whose min equals its max is refused, whereas three inputs with open
    // ranges are accepted in BlockFields.
    struct Case {
        const char* block;
        bool usable;
    } cases[] = {
        {R"({"kind":"points","items":["一句完整的话"]})", true},
        {R"({"kind":"points","items":[]})", false},
        {R"({"kind":"Points","items":["a"]})", false},
        {R"({"items":["a"]})", false},
        {R"({"kind":null,"items":["a"]})", false},
        {R"({"kind":"compare","cards":[{"title":"A"},{"text":"no title"}]})", false},
        {R"({"kind":"compare","cards":[{"title":"A"},{"title":"B"}]})", true},
        {R"({"kind":"compare","cards":[{"title":"A"},{"title":"B"},{"title":"C"},{"title":"D"},{"title":"E"}]})", false},
        {R"({"kind":"ratio","parts":[{"label":"a","percent":60},{"label":"b","percent":50}]})", false},
        {R"({"kind":"ratio","parts":[{"label":"a","percent":"60%"},{"label":"b","percent":45}]})", true},
        {R"({"kind":"ratio","parts":[{"label":"a","percent":60},{"label":"b","percent":30},{"label":"c","percent":120}]})", true},
        {R"({"kind":"calculator","inputs":[{"label":"a","value":1,"min":0,"max":5},{"label":"b","value":1,"min":1,"max":1},{"label":"c","value":2,"min":0,"max":9}]})", false},
        {R"({"kind":"table","header":["only"],"rows":[["x"]]})", false},
        {R"({"kind":"table","header":["a","b"],"rows":[["",""],["x"]]})", true},
        {R"({"kind":"callout","tag":"案例","text":""})", false},
        {R"({"kind":"quote","title":"only a title"})", false},
        {R"({"kind":"insight","title":"only a title"})", false},
        {R"({"kind":"warning","text":"小心"})", true},
        {R"({"kind":"methods","items":[{"tag":"x"}]})", false},
        {R"({"kind":"flow","items":["one"]})", false},
        {R"({"kind":"flow","items":["one","two"]})", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportParse::block(object(c.block)).has_value(), c.usable) << c.block;
}

TEST(ReportParse, BlockFields)
{
    const auto calculator = ReportParse::block(object(
        R"({"kind":"calculator","title":"转化","resultLabel":"成交","unit":"单","time":"[00:10:00]","inputs":[
            {"label":"曝光","value":"5000","min":100,"max":100000,"percent":"true"},
            {"label":"点击率","value":2,"min":0,"max":50,"step":0},
            {"label":"成交率","value":0.5,"min":0,"max":1,"step":0.1}]})"));
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->time, 600);
    // This must stop the test on failure, since the lines below index the inputs.
    ASSERT_EQ(calculator->inputs.size(), 3u);
    // With no step given it is a hundredth of the range: (100000 - 100) / 100 = 999. A step of 0
    // counts as not given, which makes 50 / 100 = 0.5 for the second input, while the third keeps
    // its own 0.1.
    EXPECT_EQ(calculator->inputs[0].step, 999);
    EXPECT_TRUE(calculator->inputs[0].percent);
    EXPECT_EQ(calculator->inputs[1].step, 1);  // 0.5 rounds to 1
    EXPECT_EQ(calculator->inputs[2].step, 0.1);

    const auto methods = ReportParse::block(object(
        R"({"kind":"methods","unit":"种方法","items":[{"name":"搜索","text":"看搜索词","tag":"十一个字符的标签太长了"},
            {"label":"社群","tag":"新手"}]})"));
    ASSERT_TRUE(methods && methods->entries);
    // Either "name" or "label" supplies the label. The eleven-character tag is emptied, not
    // shortened, and an entry without text is kept as long as it has a label.
    EXPECT_EQ(*methods->entries, (std::vector<ReportEntry>{{u"搜索"_s, u"看搜索词"_s, QString(), std::nullopt},
                                                          {u"社群"_s, QString(), u"新手"_s, std::nullopt}}));
    const auto timeline = ReportParse::block(object(R"({"kind":"timeline","items":[{"label":"2023 年 5 月","text":"开始"}]})"));
    ASSERT_TRUE(timeline && timeline->entries);
    EXPECT_EQ(timeline->entries->at(0).label, u"2023 年 5 月"_s);

    // A cell that gives no text, such as true, becomes empty, and a short row is padded to the
    // header's four columns. The row of blanks and the "x" that isn't an array are dropped.
    const auto table = ReportParse::block(object(R"({"kind":"table","header":["a","b","c","d"],"rows":[["a",2,true],["  ","\n"],"x"]})"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows, (std::vector<QStringList>{{u"a"_s, u"2"_s, QString(), QString()}}));

    // Fractions are cut toward zero, so -2.9 gives -2, and numeric text is accepted. Ten million
    // is refused.
    EXPECT_EQ(ReportParse::whole(json(R"("12")")), 12);
    EXPECT_EQ(ReportParse::whole(json("-2.9")), -2);
    EXPECT_FALSE(ReportParse::whole(json("10000000")));
    EXPECT_FALSE(ReportParse::whole(json("true")));

    // A tool without a use is dropped.
    EXPECT_EQ(ReportParse::tools(json(R"([{"name":"Notion","use":"记笔记","time":"1:00"},{"name":"Figma"}])")),
              (std::vector<ReportTool>{{u"Notion"_s, u"记笔记"_s, 60}}));
    // A correction that changes nothing is dropped, but one that changes only the case of a letter
    // stays.
    EXPECT_EQ(ReportParse::corrections(json(R"([{"wrong":"a","right":"a"},{"wrong":"notion","right":"Notion"}])")),
              (std::vector<ReportCorrection>{{u"notion"_s, u"Notion"_s}}));
    // An unreadable time doesn't cost the point its place; an empty text does.
    EXPECT_EQ(ReportParse::openPoints(json(R"([{"text":"还没试过","time":"soon"},{"text":""}])")).size(), 1u);
}
