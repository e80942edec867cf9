#include "base/Json.h"
#include "base/JsonReader.h"

#include <QTimeZone>

#include "support/Testing.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

std::string text(const Json::Value& v, const Json::Format& f = {}) { return Json::write(v, f).toStdString(); }

}  // namespace

TEST(JsonWrite, CompactKeepsDeclaredOrderAndEscapesSlashes)
{
    const Json::Object o{{u"text"_s, u"a/b \"q\" \\ é 中"_s}, {u"end"_s, 15.4}, {u"start"_s, 12.0}};
    EXPECT_EQ(text(o), R"({"text":"a\/b \"q\" \\ é 中","end":15.4,"start":12})");
    EXPECT_EQ(text(o, {.slashes = Json::Slashes::plain}), R"({"text":"a/b \"q\" \\ é 中","end":15.4,"start":12})");
}

TEST(JsonWrite, PrettySortedNested)
{
    const Json::Object o{{u"b"_s, Json::Array{1, true, Json::Value()}},
                         {u"a"_s, Json::Object{{u"z"_s, u"x"_s}, {u"y"_s, Json::Array{}}}},
                         {u"B"_s, Json::Object{}}};
    EXPECT_EQ(text(o, {.pretty = true, .keys = Json::Keys::sorted}),
              "{\n"
              "  \"B\" : {},\n"
              "  \"a\" : {\n"
              "    \"y\" : [],\n"
              "    \"z\" : \"x\"\n"
              "  },\n"
              "  \"b\" : [\n"
              "    1,\n"
              "    true,\n"
              "    null\n"
              "  ]\n"
              "}");
}

TEST(JsonWrite, ControlCharactersAreEscaped)
{
    EXPECT_EQ(text(Json::Value(u"a\nb\tc\r\u0001\u001f"_s)), R"("a\nb\tc\r\u0001\u001f")");
}

TEST(JsonWrite, NumbersAreShortestRoundTrip)
{
    const std::pair<double, const char*> cases[] = {
        {12.0, "12"}, {15.4, "15.4"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e21, "1e+21"},
        {1.0 / 3.0, "0.3333333333333333"}, {0.0, "0"}, {123456789.125, "123456789.125"},
        {100000, "100000"}, {1e15, "1000000000000000"}, {1e16, "1e+16"}, {0.0001, "0.0001"}, {0.00001, "1e-05"},
        {-0.0, "-0"}, {31536000, "31536000"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(Json::numberText(value).toStdString(), expected);
        EXPECT_EQ(Json::numberText(value).toDouble(), value);
    }
    EXPECT_EQ(text(qint64(9007199254740993)), "9007199254740993");
}

TEST(JsonWrite, FloatsUseTheirOwnShortestForm)
{
    for (const float f : {0.1f, 1.5f, -3.4028235e38f, 1e-45f, 0.3f}) {
        const QByteArray text = Json::write(Json::Value::fromFloat(f));
        EXPECT_EQ(float(text.toDouble()), f) << text.toStdString();
        EXPECT_LE(text.size(), 15) << text.toStdString();
    }
    EXPECT_EQ(Json::write(Json::Value::fromFloat(0.1f)), "0.1");
}

TEST(JsonWrite, NonFiniteNumbersFail)
{
    EXPECT_THROW(Json::write(std::numeric_limits<double>::infinity()), Json::EncodingError);
    EXPECT_THROW(Json::write(Json::Object{{u"d"_s, std::nan("")}}), Json::EncodingError);
}

TEST(JsonWrite, SortingUsesCodePointOrder)
{
    // U+1F600 (a surrogate pair in UTF-16) sorts after U+FF01 by code point.
    const Json::Object o{{u"😀"_s, 1}, {u"！"_s, 2}, {u"a"_s, 3}};
    EXPECT_EQ(text(o, {.keys = Json::Keys::sorted}), R"({"a":3,"！":2,"😀":1})");
}

TEST(JsonWrite, EveryStringReadsBackTheSame)
{
    const QChar high(0xd83d), low(0xde00);
    // A lone surrogate has no UTF-8 form; it goes out as an escape. A valid pair stays plain UTF-8.
    const std::pair<QString, QByteArray> cases[] = {
        {u"a"_s + high + u"b"_s, R"("a\ud83db")"},
        {u"a"_s + low, R"("a\ude00")"},
        {QString(low) + high, R"("\ude00\ud83d")"},
        {QString(high) + low, R"("😀")"},
        {QString(high) + high + low + low, R"("\ud83d😀\ude00")"},
    };
    for (const auto& [s, written] : cases) {
        EXPECT_EQ(Json::write(Json::Value(s)), written);
        for (const Json::Format& f : {Json::Format{}, Json::Format{.pretty = true, .keys = Json::Keys::sorted}}) {
            const QJsonObject back = Json::parseObject(Json::write(Json::Object{{s, s}}, f));
            ASSERT_EQ(back.size(), 1);
            EXPECT_EQ(back.begin().key(), s) << written.toStdString();
            EXPECT_EQ(back.begin().value().toString(), s) << written.toStdString();
        }
    }
}

TEST(JsonWrite, AByteOrderMarkInAStringReadsBack)
{
    // Qt's reader drops a raw U+FEFF that opens a string or a key: it goes out as an escape.
    const QString bom(QChar(0xFEFF));
    EXPECT_EQ(Json::write(Json::Value(bom + u"a"_s + bom)), R"("\ufeffa\ufeff")");
    for (const QString& s : {bom, bom + u"k"_s, u"k"_s + bom}) {
        const QJsonObject back = Json::parseObject(Json::write(Json::Object{{s, s}}));
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back.begin().key(), s);
        EXPECT_EQ(back.begin().value().toString(), s);
    }
}

TEST(JsonReader, KeepsARawByteOrderMarkThatOpensAString)
{
    const QString bom(QChar(0xFEFF));
    // As files were written before, and as other programs write them.
    const QJsonObject o = Json::parseObject("{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBFv\",\"a\":[\"\xEF\xBB\xBF\"]}");
    EXPECT_EQ(o.value(bom + u"k"_s).toString(), bom + u"v"_s);
    EXPECT_EQ(o.value(u"a"_s).toArray().at(0).toString(), bom);
    // A mark before the document is the file's own, as before.
    EXPECT_EQ(Json::parseObject("\xEF\xBB\xBF{\"a\":1}").value(u"a"_s).toInt(), 1);
    EXPECT_EQ(Json::parseArray("\xEF\xBB\xBF[\"\xEF\xBB\xBFx\"]").at(0).toString(), bom + u"x"_s);
}

TEST(JsonWrite, LoneSurrogatesSortByTheirOwnCodePoint)
{
    const Json::Object o{{QString(QChar(0xfffd)), 1}, {QString(QChar(0xd800)), 2}, {QString(QChar(0xe000)), 3}};
    EXPECT_EQ(Json::write(o, {.keys = Json::Keys::sorted}), QByteArray("{\"\\ud800\":2,\"\ue000\":3,\"\ufffd\":1}"));
}

TEST(JsonDate, WritesUtcWholeSeconds)
{
    const QDateTime t(QDate(2025, 5, 1), QTime(14, 3, 7, 900), QTimeZone(8 * 3600));
    EXPECT_EQ(Json::isoDate(t), u"2025-05-01T06:03:07Z"_s);
}

TEST(JsonDate, ParsesStrictly)
{
    const QDateTime expected(QDate(2025, 5, 1), QTime(6, 3, 7), QTimeZone::utc());
    EXPECT_EQ(Json::parseIsoDate(u"2025-05-01T06:03:07Z"_s), expected);
    EXPECT_EQ(Json::parseIsoDate(u"2025-05-01T14:03:07+08:00"_s), expected);
    for (const QString& bad : {u"2025-05-01T06:03:07.5Z"_s, u"2025-05-01T06:03:07"_s, u"2025-02-30T00:00:00Z"_s,
                               u"2025-05-01 06:03:07Z"_s, u""_s, u"2025-05-01T24:00:00Z"_s})
        EXPECT_FALSE(Json::parseIsoDate(bad)) << bad.toStdString();
}

TEST(JsonDate, AcceptsOnlyDatesItCanWriteBack)
{
    // Only years 1 to 9999 in UTC have the four-digit form the writer gives.
    for (const QString& bad : {u"0000-01-01T00:00:00Z"_s, u"10000-01-01T00:00:00Z"_s,
                               u"9999-12-31T23:00:00-02:00"_s, u"0001-01-01T00:30:00+01:00"_s})
        EXPECT_FALSE(Json::parseIsoDate(bad)) << bad.toStdString();
    for (const QString& good : {u"0001-01-01T00:00:00Z"_s, u"0001-01-01T00:30:00-01:00"_s, u"9999-12-31T23:59:59Z"_s,
                                u"9999-12-31T23:00:00+02:00"_s}) {
        const auto date = Json::parseIsoDate(good);
        ASSERT_TRUE(date) << good.toStdString();
        EXPECT_EQ(Json::parseIsoDate(Json::isoDate(*date)), date) << good.toStdString();
    }
}

TEST(JsonReader, RequiredOptionalAndTypes)
{
    const QJsonObject o = Json::parseObject(R"({"s":"x","n":2.5,"i":3,"b":true,"nul":null,"d":"2025-05-01T06:03:07Z"})");
    const Json::Reader r(o);
    EXPECT_EQ(r.string(u"s"_s), u"x"_s);
    EXPECT_EQ(r.number(u"n"_s), 2.5);
    EXPECT_EQ(r.number(u"i"_s), 3.0);
    EXPECT_EQ(r.integer(u"i"_s), 3);
    EXPECT_TRUE(r.boolean(u"b"_s));
    EXPECT_FALSE(r.optionalString(u"nul"_s));
    EXPECT_FALSE(r.optionalString(u"missing"_s));
    EXPECT_EQ(r.optionalNumber(u"n"_s), 2.5);
    EXPECT_EQ(r.date(u"d"_s), QDateTime(QDate(2025, 5, 1), QTime(6, 3, 7), QTimeZone::utc()));

    EXPECT_THROW(r.string(u"missing"_s), Json::DecodeError);
    EXPECT_THROW(r.string(u"n"_s), Json::DecodeError);
    EXPECT_THROW(r.integer(u"n"_s), Json::DecodeError);
    EXPECT_THROW(r.boolean(u"i"_s), Json::DecodeError);
    EXPECT_THROW(r.optionalBool(u"s"_s), Json::DecodeError);
    EXPECT_THROW(r.date(u"s"_s), Json::DecodeError);
    EXPECT_THROW(Json::parseObject("[1]"), Json::DecodeError);
    EXPECT_THROW(Json::parseObject("{\"a\":"), Json::DecodeError);
}

TEST(JsonValue, FromQtKeepsWholeNumbers)
{
    const QJsonObject o = Json::parseObject(R"({"i":3,"d":2.5,"a":[null,"x"]})");
    EXPECT_EQ(text(Json::Value::fromQt(o), {.keys = Json::Keys::sorted}), R"({"a":[null,"x"],"d":2.5,"i":3})");
}
