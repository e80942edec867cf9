/*
 * Checks the record kept for a recording: its strict reading from JSON, its writing back, and the
 * titles and file names made for it. The decoding tests start from one fresh sample, change or
 * remove a single key, and pass the bytes through a helper that turns a decode error into an empty
 * optional. The naming tests depend on a shared interface language, which a scoped guard sets and
 * then puts back to Chinese.
 */
#include "base/JsonReader.h"
#include "core/L10n.h"
#include "library/SessionMeta.h"

#include <QJsonDocument>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// No zone is passed, so this is local time, and the expected names show 14:03 in whatever zone the
// tests run.
QDateTime local(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// Keeps the interface language of one test from leaking into the next.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(bool english) { L10n::useInterfaceLanguage(english); }
    // Sets the Chinese interface and not the value found before, so guards belong in separate
    // blocks one after another, not inside each other.
    ~InterfaceLanguage() { L10n::useInterfaceLanguage(false); }
};

// Laid out just as the writer does it, with sorted keys and a space before each colon, because one
// test compares the written bytes with this text.
const char* const freshJson = R"({
  "createdAt" : "2025-05-01T06:03:07Z",
  "duration" : 0,
  "id" : "2025-05-01_140307",
  "kind" : "online",
  "locale" : "zh-CN",
  "state" : "recording",
  "title" : "t",
  "titleIsAutomatic" : true
})";

// Gives the sample record with one key set to a piece of raw JSON, or without that key when value
// is null.
QByteArray with(const char* key, const char* value)
{
    QJsonObject o = Json::parseObject(freshJson);
    // A JSON document in Qt is an object or an array, so a bare value is wrapped first: 7 becomes
    // [7], is parsed, and element 0 is inserted.
    if (value)
        o.insert(QString::fromUtf8(key), QJsonDocument::fromJson(QByteArray("[") + value + "]").array().at(0));
    else
        o.remove(QString::fromUtf8(key));
    return QJsonDocument(o).toJson();
}

// Catches the decode error alone. Another exception would escape and fail the test, so it can't
// pass for a proper refusal.
std::optional<SessionMeta> decode(const QByteArray& bytes)
{
    try {
        return SessionMeta::fromJson(Json::parseObject(bytes));
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

// A new field of the record should get a value here too, one that differs from its default, or the
// round trip test will pass without covering it.
SessionMeta full()
{
    SessionMeta m = *decode(freshJson);
    m.state = SessionMeta::State::ready;
    m.kind = RecordingKind::inPerson;
    m.duration = 3725.5;
    m.summaryTemplate = u"meeting"_s;
    m.summaryModel = u"gpt/4"_s;
    m.videoOffset = 0.25;
    m.series = u"周会"_s;
    m.title = u"周会 "_s + QChar(0xd83d);  // a lone surrogate: half of "😀"
    m.screenHidden = std::vector<TimeSpan>{{1, 2.5}, {10, 12}};
    m.awaitingKeep = false;
    m.needsTranscript = true;
    m.outputLanguage = u"english"_s;
    m.summaryLanguage = u"en"_s;
    m.summaryStale = true;
    m.localeBefore = u"en-US"_s;
    m.transcriptRedone = true;
    m.languageHintDismissed = false;
    m.pauses = std::vector<PausePoint>{{30, 4.5}};
    return m;
}

}  // namespace

TEST(SessionMeta, FreshRecordWritesEightKeys)
{
    const SessionMeta m = *decode(freshJson);
    const QJsonObject written = Json::parseObject(Json::write(m.toJson()));
    // QJsonObject lists its keys in sorted order, so this checks which keys are written, not their
    // order. Fields that are unset must leave no key behind.
    EXPECT_EQ(written.keys(), (QStringList{u"createdAt"_s, u"duration"_s, u"id"_s, u"kind"_s, u"locale"_s,
                                           u"state"_s, u"title"_s, u"titleIsAutomatic"_s}));
    EXPECT_EQ(Json::write(m.toJson(), {.pretty = true, .keys = Json::Keys::sorted}), QByteArray(freshJson));
}

TEST(SessionMeta, EveryFieldRoundTrips)
{
    const SessionMeta m = full();
    const QByteArray bytes = Json::write(m.toJson(), {.pretty = true, .keys = Json::Keys::sorted});
    // The writer escapes the slash, so gpt/4 is stored with a backslash that the reader takes off
    // again.
    EXPECT_TRUE(bytes.contains(R"("summaryModel" : "gpt\/4")"));
    // The title ends in half a surrogate pair, which plain UTF-8 can't hold, so equality here
    // needs a writer that escapes it and a reader that accepts it.
    EXPECT_EQ(decode(bytes), m);
}

TEST(SessionMeta, StrictDecoding)
{
    struct Case {
        const char* key;
        const char* value;  // nullptr: remove the key
        bool decodes;
    };
    // A wrong type, an unknown word or a fraction of a second is an error, while null for a key
    // that may be missing counts as missing. The year limit applies after the change to UTC:
    // 9999-12-31T23:00:00-02:00 is 01:00 on January 1 of 10000 and is refused, but with +02:00 it
    // is 21:00 still in 9999.
    const Case cases[] = {
        {"titleIsAutomatic", nullptr, true},
        {"titleIsAutomatic", "null", true},
        {"titleIsAutomatic", "1", false},
        {"awaitingKeep", "null", true},
        {"awaitingKeep", "\"yes\"", false},
        {"kind", "\"offline\"", false},
        {"state", "\"done\"", false},
        {"duration", "\"12\"", false},
        {"createdAt", "\"2025-05-01T06:03:07.250Z\"", false},
        // Only dates whose UTC year is 1 to 9999 can be written back.
        {"createdAt", "\"0000-01-01T00:00:00Z\"", false},
        {"createdAt", "\"10000-01-01T00:00:00Z\"", false},
        {"createdAt", "\"9999-12-31T23:00:00-02:00\"", false},
        {"createdAt", "\"0001-01-01T00:30:00+01:00\"", false},
        {"createdAt", "\"9999-12-31T23:00:00+02:00\"", true},
        {"createdAt", "\"0001-01-01T00:00:00Z\"", true},
        {"pauses", "[{\"at\":1,\"length\":2}]", true},
        {"pauses", "[{\"at\":1}]", false},
        {"screenHidden", "[{\"start\":1,\"end\":\"2\"}]", false},
        {"series", "7", false},
        {"unknownKey", "{\"anything\":1}", true},
    };
    for (const Case& c : cases) {
        const auto decoded = decode(with(c.key, c.value));
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.key << " " << (c.value ? c.value : "-");
        if (decoded) {  // what is read, the next save writes in a form that reads back the same
            EXPECT_EQ(decode(Json::write(decoded->toJson())), decoded) << c.key << " " << (c.value ? c.value : "-");
        }
    }
    // One required key is taken away at a time, so a failure names the key that the reader let
    // pass.
    for (const char* required : {"id", "title", "kind", "createdAt", "duration", "locale", "state"})
        EXPECT_FALSE(decode(with(required, nullptr))) << required;

    const auto lenient = decode(with("titleIsAutomatic", nullptr));
    EXPECT_FALSE(lenient->titleIsAutomatic);
    EXPECT_FALSE(decode(with("awaitingKeep", "null"))->awaitingKeep);
}

TEST(SessionMeta, DefaultTitleAndExportBaseName)
{
    const QDateTime at = local(2025, 5, 1, 14, 3, 7);
    {
        InterfaceLanguage chinese(false);
        EXPECT_EQ(SessionMeta::defaultTitle(RecordingKind::online, at), u"线上分享 5月1日 14:03"_s);
        // A title equal to the default for this kind and time loses its own date, or the name
        // would hold the date twice. A title with nothing usable in it, such as three dots, gives
        // way to the name of the kind.
        EXPECT_EQ(exportBaseName(u"线上分享 5月1日 14:03"_s, RecordingKind::online, at), u"线上分享 2025-05-01 1403"_s);
        EXPECT_EQ(exportBaseName(u"周会: 预算/计划"_s, RecordingKind::inPerson, at), u"周会- 预算-计划 2025-05-01 1403"_s);
        EXPECT_EQ(exportBaseName(u"..."_s, RecordingKind::inPerson, at), u"现场会议 2025-05-01 1403"_s);
    }
    {
        InterfaceLanguage english(true);
        EXPECT_EQ(SessionMeta::defaultTitle(RecordingKind::online, at), u"Online talk May 1 14:03"_s);
        // A title made under the Chinese interface is now an ordinary title.
        EXPECT_EQ(exportBaseName(u"线上分享 5月1日 14:03"_s, RecordingKind::online, at),
                  u"线上分享 5月1日 14-03 2025-05-01 1403"_s);
        EXPECT_EQ(exportBaseName(u"Online talk May 1 14:03"_s, RecordingKind::online, at),
                  u"Online talk 2025-05-01 1403"_s);
    }
}

TEST(SessionMeta, SafeFileName)
{
    // A line break becomes one space, even when it is two characters, and leading dots go, so the
    // name can't make a hidden file. The limit is 80 characters as a reader counts them: 79
    // letters and an e with a combining accent are 81 UTF-16 units, yet they stay whole.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"A\nB"_s, u"A B"_s},
        {u"A\r\nB"_s, u"A B"_s},
        {u"a/b: c"_s, u"a-b- c"_s},
        {u"...notes"_s, u"notes"_s},
        {u" \t.hidden "_s, u"hidden"_s},
        {u"...."_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {QString(79, u'x') + u" y"_s, QString(79, u'x')},        // the cut leaves a last space, which goes
        {QString(100, u'中'), QString(80, u'中')},
        {QString(79, u'a') + u"e\u0301z"_s, QString(79, u'a') + u"e\u0301"_s},  // a character is never split
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(safeFileName(text), expected) << text.toStdString();
}
