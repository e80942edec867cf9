/*
 * Checks that a report survives the trip to JSON and back, that the written bytes stay stable, and
 * that reading refuses wrong types instead of converting them. Most read tests start from one
 * small sample text and swap a single passage, so a refusal can be traced to that passage. Others
 * compare against a full sample report and a golden file on disk. The last test goes through a
 * SessionStore in a temporary home to check how chapter ids are repaired.
 */
#include "ReportSamples.h"

#include "base/Json.h"
#include "library/SessionStore.h"
#include "report/ReportCoding.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

#include "support/TempHome.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// The sample text with one passage replaced; the passage must occur exactly once.
QByteArray firstGenerationWith(const char* passage, const char* replacement)
{
    // The replacement changes each occurrence, so the count matters: a passage that is missing
    // would leave the sample untouched, and one found twice would change more than the case means
    // to.
    QByteArray bytes(ReportSamples::firstGenerationJson);
    EXPECT_EQ(bytes.count(passage), 1) << passage;
    return bytes.replace(passage, replacement);
}

QStringList topLevelKeys(const QByteArray& prettyJson)
{
    // Two spaces followed directly by a quote is the indentation of the outermost members; nested
    // ones sit deeper and don't match. The multiline option lets ^ match at the start of each
    // line, not just at the start of the text.
    static const QRegularExpression member(u"^  \"(\\w+)\" : "_s, QRegularExpression::MultilineOption);
    QStringList keys;
    for (auto it = member.globalMatch(QString::fromUtf8(prettyJson)); it.hasNext();)
        keys.push_back(it.next().captured(1));
    return keys;
}

}  // namespace

TEST(ReportCoding, FullReportRoundTrips)
{
    const Report report = ReportSamples::full();
    const QByteArray bytes = ReportCoding::encode(report);
    EXPECT_EQ(ReportCoding::decode(bytes), report);
    // Encoding the decoded report again must give the same bytes, which shows that writing depends
    // on nothing that reading loses.
    EXPECT_EQ(ReportCoding::encode(*ReportCoding::decode(bytes)), bytes);

    // The sample has to hold each kind once, in the order of the kind list. A kind added to the
    // list without a block in the sample fails here, so the round trip can't silently skip it.
    std::vector<ReportBlock::Kind> kinds;
    for (const ReportChapter& chapter : report.chapters)
        for (const ReportBlock& block : chapter.blocks)
            kinds.push_back(block.kind);
    EXPECT_EQ(kinds, std::vector(ReportBlock::allKinds.begin(), ReportBlock::allKinds.end()));
}

TEST(ReportCoding, WritesSortedPrettyJsonWithPlainSlashes)
{
    const QByteArray bytes = ReportCoding::encode(ReportSamples::full());
    // Keys are written in alphabetical order, so the position of a field in the struct has no
    // influence on the file.
    EXPECT_EQ(topLevelKeys(bytes),
              (QStringList{u"chapters"_s, u"closing"_s, u"corrections"_s, u"correctionsHandled"_s, u"createdAt"_s,
                           u"duration"_s, u"ending"_s, u"highlights"_s, u"language"_s, u"lede"_s, u"model"_s,
                           u"navTitle"_s, u"notes"_s, u"occasion"_s, u"openPoints"_s, u"qa"_s, u"recordedAt"_s,
                           u"stats"_s, u"summaryDigest"_s, u"tags"_s, u"takeaways"_s, u"thesis"_s, u"title"_s,
                           u"tools"_s, u"version"_s}));
    // The slash must come out as it is, not escaped as \/, which JSON would also allow.
    EXPECT_TRUE(bytes.contains(R"("model" : "deepseek/chat")"));
    EXPECT_TRUE(bytes.contains(R"("createdAt" : "2025-03-04T11:00:07Z")"));
    // The text ends with the closing brace, without a newline after it.
    EXPECT_TRUE(bytes.endsWith("\"version\" : 2\n}"));
    EXPECT_TRUE(bytes.contains(R"("duration" : 3725.25,)"));
    EXPECT_TRUE(bytes.contains(R"("correctionsHandled" : false,)"));
    // An entry's empty tag is still written; an entry without a time has no "time".
    EXPECT_TRUE(bytes.contains("{\n              \"label\" : \"投放\",\n              \"tag\" : \"\",\n"
                               "              \"text\" : \"买流量\"\n            }"));
}

TEST(ReportCoding, FirstGenerationReportReadsAndWritesBackUnchanged)
{
    const auto report = ReportCoding::decode(ReportSamples::firstGenerationJson);
    ASSERT_TRUE(report);
    // Fields that the old text lacks stay unset instead of getting a default. A default would be
    // written out as a new key and break the byte comparison at the end of this test.
    EXPECT_FALSE(report->version);
    EXPECT_FALSE(report->qa);
    EXPECT_FALSE(report->thesis || report->notes || report->highlights || report->tools || report->openPoints
                 || report->corrections || report->ending || report->language || report->correctionsHandled);
    EXPECT_EQ(report->recordedAt, QDateTime(QDate(2025, 3, 4), QTime(9, 15), QTimeZone::utc()));
    EXPECT_EQ(report->duration, 3600);
    const ReportBlock& points = report->chapters.at(0).blocks.at(0);
    EXPECT_EQ(points.kind, ReportBlock::Kind::points);
    EXPECT_FALSE(points.time || points.entries || points.tag);
    // Empty required block fields are written; absent optional ones and a missing qa are not.
    EXPECT_EQ(ReportCoding::encode(*report), QByteArray(ReportSamples::firstGenerationJson));
}

// Reading here is exact, unlike the loose reading of model output. A number in quotes, a kind in
// other case, a date with fractional seconds or a missing required key makes the whole report
// unreadable. Null for an optional field equals leaving it out, and unknown keys are ignored.
TEST(ReportCoding, ReadsStrictly)
{
    struct Case {
        const char* passage;
        const char* replacement;
        bool reads;
    };
    // The version must be a whole number, table cells must be strings, and an entry needs its tag
    // even if it is empty. The last case replaces the final brace, which occurs once after a bare
    // newline because the nested ones are indented, and so leaves broken JSON.
    const Case cases[] = {
        {R"("duration" : 3600)", R"("duration" : "3600")", false},
        {R"("title" : "标题")", R"("title" : 5)", false},
        {R"("kind" : "points")", R"("kind" : "Points")", false},
        {R"("kind" : "points")", R"("kind" : "chart")", false},
        {R"("kind" : "points")", R"("kind" : "callout")", true},
        {R"("recordedAt" : "2025-03-04T09:15:00Z")", R"("recordedAt" : "2025-03-04T09:15:00.500Z")", false},
        {R"("recordedAt" : "2025-03-04T09:15:00Z")", R"("recordedAt" : "2025-03-04 09:15:00")", false},
        {R"("createdAt" : "2025-03-04T10:00:00Z")", R"("createdAt" : 1741082400)", false},
        {R"("cards" : [],)", "", false},
        {R"("rows" : [])", R"("rows" : [["搜索", "高"]])", true},
        {R"("rows" : [])", R"("rows" : [["搜索", 3]])", false},
        {R"("rows" : [])", R"("rows" : ["搜索"])", false},
        {R"("unit" : "")", R"("unit" : "", "time" : null, "tag" : null, "entries" : null)", true},
        {R"("unit" : "")", R"("unit" : "", "entries" : [{"label" : "a", "text" : "b"}])", false},
        {R"("stats" : [])", R"("stats" : [{"value" : "3倍", "label" : "效率"}])", false},
        {R"("stats" : [])", R"("stats" : [], "qa" : null)", true},
        {R"("stats" : [])", R"("stats" : [], "qa" : {"start" : 1, "groups" : []})", true},
        {R"("stats" : [])", R"("stats" : [], "qa" : {"start" : 1})", false},
        {R"("stats" : [])", R"("stats" : [], "version" : 2)", true},
        {R"("stats" : [])", R"("stats" : [], "version" : 2.5)", false},
        {R"("stats" : [])", R"("stats" : [], "version" : "2")", false},
        {R"("stats" : [])", R"("stats" : [], "correctionsHandled" : "yes")", false},
        {R"("stats" : [])", R"("stats" : [], "corrections" : [{"wrong" : "a"}])", false},
        {R"("stats" : [])", R"("stats" : [], "somethingNew" : {"x" : [1]})", true},
        {R"("takeaways" : [],)", "", false},
        {"\n}", ",", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportCoding::decode(firstGenerationWith(c.passage, c.replacement)).has_value(), c.reads)
            << c.passage << " → " << c.replacement;

    // Valid JSON isn't enough: the top level has to be an object. The last input isn't valid
    // UTF-8.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("[]"), QByteArray("null"), QByteArray("\xff\xfe")})
        EXPECT_FALSE(ReportCoding::decode(bytes)) << bytes.toStdString();
}

TEST(ReportCoding, QuestionSectionNullOrMissingIsLeftOutWhenWritten)
{
    // The null is read as no question section, and writing then leaves the key out, so the result
    // equals the sample without the inserted text.
    const auto withNull = ReportCoding::decode(firstGenerationWith(R"("stats" : [])", R"("stats" : [], "qa" : null)"));
    ASSERT_TRUE(withNull);
    EXPECT_FALSE(withNull->qa);
    EXPECT_EQ(ReportCoding::encode(*withNull), QByteArray(ReportSamples::firstGenerationJson));
}

TEST(ReportCoding, NumberThatIsNotFiniteCannotBeWritten)
{
    // JSON has no notation for NaN or infinity, so encoding throws instead of writing something
    // that would read back differently. The report is reset before each case so that it holds one
    // bad value, placed at the top level, in a calculator input and in a question's time.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    Report report = ReportSamples::full();
    report.duration = nan;
    EXPECT_THROW(ReportCoding::encode(report), Json::EncodingError);

    report = ReportSamples::full();
    report.chapters.at(1).blocks.at(1).inputs.at(0).max = infinity;
    EXPECT_THROW(ReportCoding::encode(report), Json::EncodingError);

    report = ReportSamples::full();
    report.qa->segments->at(0).items.at(0).time = -infinity;
    EXPECT_THROW(ReportCoding::encode(report), Json::EncodingError);
}

TEST(ReportCoding, ContentDigest)
{
    // The digest is written without leading zeros, so its length isn't fixed: the one for "n0" has
    // 15 hex digits, the others 16. Code that stores or compares digests must not count on a
    // width.
    const std::pair<QString, QString> cases[] = {
        {u""_s, u"cbf29ce484222325"_s},
        {u"a"_s, u"af63dc4c8601ec8c"_s},
        {u"foobar"_s, u"85944171f73967e8"_s},
        {u"会议纪要"_s, u"81cd54192e7dc165"_s},  // over the UTF-8 bytes
        {u"n0"_s, u"8b37c07b558d673"_s},         // no leading zero
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(contentDigest(text), digest) << text.toStdString();
}

TEST(ReportCoding, GoldenFileReadsAndWritesByteForByte)
{
    // The directory macro has to expand to a string literal, since it is joined to the file name
    // at compile time. The file is opened without text mode, so line endings are compared as they
    // are on disk.
    QFile file(QStringLiteral(ORLATCH_GOLDEN_DIR "/report.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray golden = file.readAll();
    const auto report = ReportCoding::decode(golden);
    ASSERT_TRUE(report);
    // File and sample describe the same report, so a change to one needs the same change to the
    // other.
    EXPECT_EQ(*report, ReportSamples::full());
    EXPECT_EQ(ReportCoding::encode(*report), golden);
}

TEST(ReportCoding, AbsurdDurationIsClampedWhenRead)
{
    // The upper bound of 31,536,000 seconds is 365 days of 86,400 seconds, and negative lengths
    // become 0. If 1e400 is read at all, it gives 0 and not the upper bound.
    struct Case {
        const char* duration;
        double read;
    } cases[] = {{"-30", 0}, {"1e12", 31'536'000}, {"1e400", 0}, {"3600.5", 3600.5}, {"0", 0}};
    for (const Case& c : cases) {
        // The joined text is a temporary that lives until the whole statement ends, so the pointer
        // taken from it stays valid during the call.
        const auto report = ReportCoding::decode(
            firstGenerationWith(R"("duration" : 3600)", (R"("duration" : )" + QByteArray(c.duration)).constData()));
        if (!report)  // a parser may refuse a number past the double range; then there is no report at all
            continue;
        EXPECT_EQ(report->duration, c.read) << c.duration;
    }
}

TEST(ReportCoding, ChapterIdsReadFromDiskThatCannotServeAsPageIdsAreRenumbered)
{
    TempHome home;
    SessionStore store(home.path(u"Sessions"_s));
    const QString id = store.create(RecordingKind::online, u"zh-CN"_s, QDateTime(QDate(2025, 5, 1), QTime(9, 0))).id;
    Report report = ReportSamples::full();
    ASSERT_EQ(report.chapters.size(), 2u);
    // Two copies of the first chapter bring the count to four, matching the ids in each case.
    report.chapters.push_back(report.chapters[0]);
    report.chapters.push_back(report.chapters[0]);
    // An id of s and a number is kept the first time it appears. Others get the number of their
    // position, counted up past ids held elsewhere in the report: in the third case intro, in
    // second place, becomes s2, while "s 2", in third place, finds s3 taken and becomes s4. In the
    // last case the empty id has to pass s1, s2 and s3, although they come after it.
    const std::vector<std::pair<QStringList, QStringList>> cases{
        {{u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s}, {u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s}},
        {{u"s1"_s, u"\"><script>x</script>"_s, u"s1"_s, u"S4"_s}, {u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s}},
        {{u"s3"_s, u"intro"_s, u"s 2"_s, u"s10"_s}, {u"s3"_s, u"s2"_s, u"s4"_s, u"s10"_s}},
        {{u""_s, u"s1"_s, u"s2"_s, u"s3"_s}, {u"s4"_s, u"s1"_s, u"s2"_s, u"s3"_s}},
    };
    for (const auto& [stored, read] : cases) {
        for (size_t i = 0; i < 4; ++i)
            report.chapters[i].id = stored[qsizetype(i)];
        // Each case saves over the same session's report, so one session serves them all.
        store.saveReport(report, id);
        const auto back = store.report(id);
        ASSERT_TRUE(back);
        QStringList ids;
        for (const ReportChapter& c : back->chapters)
            ids.push_back(c.id);
        EXPECT_EQ(ids, read) << stored.join(u',').toStdString();
    }
}
