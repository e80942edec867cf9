/*
 * Tests how recordings join, leave and rename a series, where a series keeps its job and error,
 * and how PromptMaterial turns transcripts into prompt text. No test here connects a model
 * service: the calls finish before they return, so results are read straight back. The series
 * tests compare revision() before and after to tell a real change from a call that was ignored.
 * The PromptMaterial tests need no model or library, only values passed in.
 */
#include "ModelFixture.h"

#include "app/model/PromptMaterial.h"
#include "core/AppPaths.h"
#include "library/SeriesStore.h"

using namespace Qt::StringLiterals;

namespace {

// Notes the paths it is asked to show, in order, instead of opening a file manager.
class RecordingDesktop : public DesktopService {
public:
    void reveal(const QString& path) override { revealed.push_back(path); }
    std::vector<QString> revealed;
};

SessionMeta withLocale(const QString& locale)
{
    SessionMeta meta;
    meta.locale = locale;
    return meta;
}

}  // namespace

using AppModelSeriesTest = ModelFixture;

TEST_F(AppModelSeriesTest, JoiningAndLeavingASeries)
{
    const SessionMeta a = addRecording(1);
    const SessionMeta b = addRecording(2);
    AppModel& m = make();
    // Taken after the model is made, so only the calls below count.
    const qint64 revision = m.revision();

    // Spaces and the line break are trimmed before the name is stored, so both recordings end up
    // under one name.
    m.setSeries(u"  机器学习\n"_s, a.id);
    m.setSeries(u"机器学习"_s, b.id);
    EXPECT_EQ(library().meta(a.id)->series, u"机器学习"_s);
    EXPECT_EQ(m.revision(), revision + 2);
    const auto members = m.sessionsInSeries(u"机器学习"_s);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].id, a.id);  // oldest first
    // The whole name has to match: 机器 is only the beginning of 机器学习.
    EXPECT_TRUE(m.sessionsInSeries(u"机器"_s).empty());

    // A name of nothing but spaces means leaving the series, just as std::nullopt does below.
    m.setSeries(u"  "_s, a.id);
    EXPECT_FALSE(library().meta(a.id)->series);
    EXPECT_EQ(m.sessionsInSeries(u"机器学习"_s).size(), 1u);
    m.setSeries(std::nullopt, b.id);
    EXPECT_TRUE(m.sessionsInSeries(u"机器学习"_s).empty());

    m.setSeries(u"x"_s, u"2020-01-01_000000"_s);  // no such recording: nothing
    // Two joins and two leaves make four steps; the unknown id adds none.
    EXPECT_EQ(m.revision(), revision + 4);
}

TEST_F(AppModelSeriesTest, RenamingASeriesMovesItsFilesAndFollowsItsPage)
{
    SessionMeta a = addRecording(1);
    SessionMeta b = addRecording(2);
    SessionMeta c = addRecording(3);
    a.series = u"周会"_s;
    b.series = u"周会"_s;
    // Saved through the library and not with setSeries, which would trim the name and make this
    // recording a plain member of 周会.
    c.series = u" 周会 "_s;  // differs by spacing: keeps its own name
    library().save(a);
    library().save(b);
    library().save(c);
    const QString folder = AppPaths::root() + u"/Series"_s;
    SeriesStore::saveSummary(u"系列总结"_s, u"周会"_s, folder);
    SeriesStore::saveAskHistory({AskEntry{u"问"_s, u"答"_s, QDateTime::currentDateTimeUtc()}}, u"周会"_s, folder);
    AppModel& m = make();
    m.setRoute(Route::series(u"周会"_s));
    m.setJob(AppModel::seriesKey(u"周会"_s), SummaryJob{u"正在写总结…"_s, {}});
    const qint64 revision = m.revision();

    // A refused rename returns an empty value and leaves the revision as it was.
    EXPECT_FALSE(m.renameSeries(u"周会"_s, u" \n"_s));
    EXPECT_FALSE(m.renameSeries(u"周会"_s, u" 周会 "_s));  // the same once trimmed
    EXPECT_EQ(m.revision(), revision);

    // Returns the name as stored, trimmed, which is not always the one passed in.
    EXPECT_EQ(m.renameSeries(u"周会"_s, u" 组会 "_s), u"组会"_s);
    EXPECT_EQ(library().meta(a.id)->series, u"组会"_s);
    EXPECT_EQ(library().meta(b.id)->series, u"组会"_s);
    EXPECT_EQ(library().meta(c.id)->series, u" 周会 "_s);
    EXPECT_EQ(SeriesStore::summary(u"组会"_s, folder), u"系列总结"_s);
    EXPECT_EQ(SeriesStore::askHistory(u"组会"_s, folder).size(), 1u);
    EXPECT_FALSE(SeriesStore::summary(u"周会"_s, folder));
    EXPECT_EQ(m.route(), Route::series(u"组会"_s));
    // Two recordings changed, yet the revision moves by one: a rename counts as a single change,
    // where setSeries counts once for each recording.
    EXPECT_EQ(m.revision(), revision + 1);
    EXPECT_TRUE(m.seriesSummaryJob(u"周会"_s));  // job entries stay under the old key
    EXPECT_FALSE(m.seriesSummaryJob(u"组会"_s));

    // Onto a name that has files already: the new name's text comes first, the old one's
    // joins it, and nothing stays behind under the old name.
    SeriesStore::saveSummary(u"旧的"_s, u"旧名"_s, folder);
    SeriesStore::saveSummary(u"已有的"_s, u"新名"_s, folder);
    // The open page is not the series being renamed, so the rename must leave the route alone.
    m.setRoute(Route::help());
    // No recording belongs to 旧名, so this rename has only files to move, and it still succeeds.
    EXPECT_EQ(m.renameSeries(u"旧名"_s, u"新名"_s), u"新名"_s);
    EXPECT_FALSE(SeriesStore::summary(u"旧名"_s, folder));
    EXPECT_EQ(SeriesStore::summary(u"新名"_s, folder), u"已有的\n\n---\n\n旧的"_s);
    EXPECT_EQ(m.route(), Route::help());
}

TEST_F(AppModelSeriesTest, SeriesJobAndErrorLiveUnderTheSeriesKey)
{
    AppModel& m = make();
    EXPECT_FALSE(m.seriesSummaryJob(u"课"_s));
    // The key is written out here instead of built with seriesKey, which pins its form: the
    // lookups by plain name below find the entry only while the prefix stays "series:".
    m.setJob(u"series:课"_s, SummaryJob{u"录音较长，分段整理中（1/3）…"_s, {}});
    m.setError(AppModel::ErrorMap::summary, u"series:课"_s, u"接口没有返回内容。"_s);
    EXPECT_EQ(m.seriesSummaryJob(u"课"_s)->status, u"录音较长，分段整理中（1/3）…"_s);
    EXPECT_EQ(m.seriesSummaryError(u"课"_s), u"接口没有返回内容。"_s);
}

TEST_F(AppModelSeriesTest, RevealShowsTheVideoElseTheFolder)
{
    auto desktop = std::make_shared<RecordingDesktop>();
    services.desktop = desktop;
    const SessionMeta withVideo = addRecording(1);
    const SessionMeta audioOnly = addRecording(2);
    // The video is looked for in the recording's own folder under its export name; the second
    // recording has none, so its folder is shown.
    const QString video = path(withVideo.exportBaseName() + u".mp4"_s, withVideo.id);
    writeFile(video, "video");
    AppModel& m = make();
    m.revealInFinder(withVideo.id);
    m.revealInFinder(audioOnly.id);
    EXPECT_EQ(desktop->revealed, (std::vector<QString>{video, library().folder(audioOnly.id)}));
}

TEST(PromptMaterial, MostCommonLocaleIgnoresListOrder)
{
    EXPECT_FALSE(PromptMaterial::mostCommonLocale({}));
    EXPECT_EQ(PromptMaterial::mostCommonLocale({withLocale(u"zh-CN"_s), withLocale(u"en-US"_s), withLocale(u"en-US"_s)}),
              u"en-US"_s);
    // One each is a tie. en-US wins here and with the list turned round below, so the result rests
    // on the locales themselves and not on their order.
    EXPECT_EQ(PromptMaterial::mostCommonLocale({withLocale(u"zh-CN"_s), withLocale(u"en-US"_s)}), u"en-US"_s);
    EXPECT_EQ(PromptMaterial::mostCommonLocale({withLocale(u"en-US"_s), withLocale(u"zh-CN"_s)}), u"en-US"_s);
    EXPECT_EQ(PromptMaterial::mostCommonLocale({withLocale(u"zh-CN"_s), withLocale(u"zh-CN"_s), withLocale(u"en-US"_s)}),
              u"zh-CN"_s);
}

TEST(PromptMaterial, QuestionPartsAreStampedLinesWithinTheBudget)
{
    // Each paragraph costs its estimate plus 6: 4 + 6 = 10 here.
    const std::vector<TranscriptParagraph> paragraphs = {
        {0, 5, u"一二三四五"_s}, {65, 70, u"六七八九十"_s}, {3725, 3730, u"甲乙丙丁戊"_s}};
    // The first two cost 10 + 10 = 20, which just fits a budget of 20; the third would make 30 and
    // opens a new part. A stamp is the paragraph's start: 3725 s = 3600 + 2 * 60 + 5, so 01:02:05.
    EXPECT_EQ(PromptMaterial::questionParts(paragraphs, 20),
              (QStringList{u"[00:00:00] 一二三四五\n[00:01:05] 六七八九十"_s, u"[01:02:05] 甲乙丙丁戊"_s}));
    EXPECT_TRUE(PromptMaterial::questionParts({}, 20).isEmpty());
}

TEST(PromptMaterial, SeriesPartsKeepEachRecordingsNumber)
{
    // The first recording has no paragraphs but still uses up its number, so the lines of the
    // second say 2 and not 1.
    const std::vector<std::vector<TranscriptParagraph>> recordings = {
        {}, {{0, 5, u"开场"_s}, {65, 70, u"正题"_s}}};
    EXPECT_EQ(PromptMaterial::seriesQuestionParts(recordings, false, 1000),
              QStringList{u"[第2场 00:00:00] 开场\n[第2场 00:01:05] 正题"_s});
    // A budget of 8 no longer holds both lines, so each becomes a part of its own, with its
    // recording's number repeated. The flag switches the label to English.
    EXPECT_EQ(PromptMaterial::seriesQuestionParts(recordings, true, 8),
              (QStringList{u"[Recording 2 00:00:00] 开场"_s, u"[Recording 2 00:01:05] 正题"_s}));
}

TEST(PromptMaterial, SeriesSummaryTextJoinsTheSummariesThatExist)
{
    // Only the summary texts are joined, without the titles, and the missing one leaves no blank
    // line behind.
    EXPECT_EQ(PromptMaterial::seriesSummaryText({{u"一"_s, u"甲"_s}, {u"二"_s, std::nullopt}, {u"三"_s, u"丙"_s}}),
              u"甲\n丙"_s);
    EXPECT_EQ(PromptMaterial::seriesSummaryText({}), QString());
}
