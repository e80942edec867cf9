#include "aitools/AIReadCoding.h"

#include "base/Json.h"
#include "base/JsonReader.h"

#include <QTimeZone>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime made(QDate(2025, 3, 7), QTime(9, 15, 4), QTimeZone::utc());

AIReadFile full()
{
    AIReadFile f;
    f.id = u"2025-03-07_101500"_s;
    f.title = u"Review of https://a.example/x"_s;
    f.kind = u"in-person"_s;
    f.createdAt = made;
    f.duration = 3600.5;
    f.series = u"课程/一"_s;
    f.language = u"zh-CN"_s;
    f.speakers = {u"Ann"_s, u"说话人 2"_s};
    f.paragraphs = {{0, 12, u"Ann"_s, u"你好 \"quoted\"\nnext"_s}, {12, 20, std::nullopt, u"plain"_s}};
    f.notes = u"## Notes"_s;
    f.marks = {{5, u""_s}};
    f.slides = {{7.25, u"a/b\nc"_s}};
    f.source = u"v1|zh|x"_s;
    return f;
}

}  // namespace

TEST(AIReadCoding, TheOneByteForm)
{
    EXPECT_EQ(AIReadCoding::encode(full()),
              QByteArray(R"({"createdAt":"2025-03-07T09:15:04Z","duration":3600.5,"id":"2025-03-07_101500","kind":"in-person",)"
                         R"("language":"zh-CN","marks":[{"text":"","time":5}],"notes":"## Notes","paragraphs":[{"end":12,)"
                         R"("speaker":"Ann","start":0,"text":"你好 \"quoted\"\nnext"},{"end":20,"start":12,"text":"plain"}],)"
                         R"("series":"课程/一","slides":[{"text":"a/b\nc","time":7.25}],"source":"v1|zh|x","speakers":["Ann",)"
                         R"("说话人 2"],"title":"Review of https://a.example/x","version":1})"));

    AIReadFile bare;
    bare.id = u"x"_s;
    bare.createdAt = made;
    EXPECT_EQ(AIReadCoding::encode(bare),
              QByteArray(R"({"createdAt":"2025-03-07T09:15:04Z","duration":0,"id":"x","kind":"","language":"","marks":[],)"
                         R"("paragraphs":[],"slides":[],"source":"","speakers":[],"title":"","version":1})"));

    EXPECT_EQ(AIReadCoding::encode(AIReadyMarker{1, made.addMSecs(700)}),
              QByteArray(R"({"updatedAt":"2025-03-07T09:15:04Z","version":1})"));

    AIReadFile broken = full();
    broken.duration = std::nan("");
    EXPECT_THROW(AIReadCoding::encode(broken), Json::EncodingError);
}

TEST(AIReadCoding, DecodesWholeOrNotAtAll)
{
    EXPECT_EQ(AIReadCoding::decodeFile(AIReadCoding::encode(full())), full());

    QByteArray withExtras = AIReadCoding::encode(full());
    withExtras.replace(R"("version":1)", R"("version":2,"future":{"x":1},"series":null)");
    const AIReadFile newer = AIReadCoding::decodeFile(withExtras);
    EXPECT_EQ(newer.version, 2);
    EXPECT_FALSE(newer.series);  // null reads as absent

    const QByteArray good = AIReadCoding::encode(full());
    const std::vector<std::pair<QByteArray, QByteArray>> faults = {
        {R"("createdAt":"2025-03-07T09:15:04Z")", R"("createdAt":"2025-03-07T09:15:04.5Z")"},
        {R"("createdAt":"2025-03-07T09:15:04Z")", R"("createdAt":"2025-03-07T10:15:04+01:00")"},
        {R"("marks":[{"text":"","time":5}],)", ""},
        {R"("version":1)", R"("version":1.5)"},
        {R"("duration":3600.5)", R"("duration":"3600")"},
        {R"("speakers":["Ann",)", R"("speakers":[7,)"},
        {R"("start":0,)", ""},
    };
    for (const auto& [from, to] : faults) {
        QByteArray bytes = good;
        bytes.replace(from, to);
        ASSERT_NE(bytes, good);
        EXPECT_THROW(AIReadCoding::decodeFile(bytes), Json::DecodeError) << to.toStdString();
    }

    EXPECT_EQ(AIReadCoding::decodeMarker(R"({"version":1,"updatedAt":"2025-03-07T09:15:04Z"})"), (AIReadyMarker{1, made}));
    EXPECT_THROW(AIReadCoding::decodeMarker(R"({"version":1})"), Json::DecodeError);
    EXPECT_THROW(AIReadCoding::decodeMarker(R"({"version":1,"updatedAt":"2025-03-07T09:15:04+00:00"})"), Json::DecodeError);
    EXPECT_TRUE((AIReadyMarker{1, made}).sameContent(AIReadyMarker{1, made.addDays(1)}));
    EXPECT_FALSE((AIReadyMarker{1, made}).sameContent(AIReadyMarker{2, made}));
}
