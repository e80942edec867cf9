/*
 * Checks the overview written for a whole series and the run that fills in missing summaries of
 * its recordings. Both keep their status in the same job map as single summaries, under keys built
 * from the series name, and a test waits for that entry to go. The recordings are saved before the
 * model is made, the replies come from a scripted service, and the results are read back from the
 * stores. A failed overview leaves its text in summaryErrors() under the series.
 */
#include "SummaryFixture.h"

#include "library/SeriesStore.h"
#include "library/SeriesText.h"
#include "services/RecordingPrefs.h"
#include "summary/Prompts.h"

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;

class AppModelSeriesSummaryTest : public SummaryFixture {
protected:
    // Three recordings of the series "周会 / 产品:线"; the first two have summaries.
    std::vector<SessionMeta> series()
    {
        // Returned in day order. The third has a transcript but no summary, which makes it the gap
        // in the overview prompt and the one recording summarizeMissing has to write.
        std::vector<SessionMeta> out;
        for (int day = 1; day <= 3; ++day) {
            SessionMeta meta = addRecording(day, u"第 %1 次周会"_s.arg(day));
            // Stored with a space on each side while the tests ask for the trimmed name, so
            // finding the members must not depend on those spaces.
            meta.series = u" 周会 / 产品:线 "_s;
            library().save(meta);
            library().saveTranscript({{0, 5, u"今天的周会开始了。"_s}}, meta.id);
            if (day < 3)
                library().saveSummary(u"# 周会 %1\n\n欧拉奇上线。"_s.arg(day), meta.id);
            out.push_back(meta);
        }
        return out;
    }
};

TEST_F(AppModelSeriesSummaryTest, TheOverviewOfASeries)
{
    ModelPeer& service = connect(Kind::anthropic, [](const ModelExchange&) {
        return ModelAnswer::of(u"# 周会总览\n\n## 一句话总结\n欧拉奇按时上线。"_s);
    });
    const auto sessions = series();
    AppModel& m = make();
    // The rule works on the reply, not on the prompt: the expected prompt below still says 欧拉奇,
    // while the stored overview says Orlatch.
    m.setReplacementRules({{{u"欧拉奇"_s}, u"Orlatch"_s}});
    const QString name = u"周会 / 产品:线"_s;
    const QString key = AppModel::seriesKey(name);
    watchStatus(m, key);
    m.writeSeriesSummary(name);
    // The entry is there as soon as the call returns, which the wait below relies on.
    EXPECT_EQ(AppModel::seriesJobEntry(name, m.jobs())->status, u"正在写系列总结…"_s);
    m.writeSeriesSummary(name);  // one at a time
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(key); }));
    // Both calls were made before the event loop ran again, so a second job would show here as a
    // second exchange.
    ASSERT_EQ(service.exchanges().size(), 1u);
    const ModelExchange& sent = service.exchanges()[0];
    EXPECT_EQ(sent.system, Prompts::systemPrompt(WriteLanguage::zh));
    // The recording without a summary is listed with an empty value, not left out.
    const std::vector<SeriesText::OverviewItem> items = {{u"第 1 次周会"_s, u"# 周会 1\n\n欧拉奇上线。"_s},
                                                         {u"第 2 次周会"_s, u"# 周会 2\n\n欧拉奇上线。"_s},
                                                         {u"第 3 次周会"_s, std::nullopt}};
    EXPECT_EQ(sent.user, SeriesText::overviewPrompt(name, items, false));
    EXPECT_EQ(SeriesStore::summary(name), u"# 周会总览\n\n## 一句话总结\nOrlatch按时上线。"_s);
    // In the file name the slash and the colon each become a hyphen, and the spaces inside the
    // name stay.
    EXPECT_TRUE(QFile::exists(SeriesStore::folder() + u"/周会 - 产品-线.md"_s));
    EXPECT_EQ(statuses.first(), u"正在写系列总结…"_s);
    EXPECT_EQ(statuses.last(), u"(none)"_s);
    EXPECT_FALSE(AppModel::seriesErrorEntry(name, m.summaryErrors()));
    EXPECT_TRUE(server->calls().empty());  // no notice for a series
}

TEST_F(AppModelSeriesSummaryTest, ASeriesSummaryThatCannotBeWrittenIsReported)
{
    connect(Kind::openAICompatible, [](const ModelExchange&) { return ModelAnswer::of(u"# 总览"_s); });
    series();
    writeFile(SeriesStore::folder(), "a file where the Series folder belongs");
    AppModel& m = make();
    const QString name = u"周会 / 产品:线"_s;
    m.writeSeriesSummary(name);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(AppModel::seriesKey(name)); }));
    const auto error = AppModel::seriesErrorEntry(name, m.summaryErrors());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(u"系列总结写好了，但没能存进资料库的 Series 文件夹。"_s));
    EXPECT_TRUE(log().contains(u"summary series:"_s + name));
}

TEST_F(AppModelSeriesSummaryTest, AnEmptyOrFailedReplyKeepsTheOldOverview)
{
    ModelPeer& service = connect(Kind::openAICompatible, [](const ModelExchange&) { return ModelAnswer::of(QString()); });
    series();
    const QString name = u"周会 / 产品:线"_s;
    SeriesStore::saveSummary(u"# 旧的总览"_s, name);
    AppModel& m = make();
    m.writeSeriesSummary(name);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(AppModel::seriesKey(name)); }));
    EXPECT_EQ(AppModel::seriesErrorEntry(name, m.summaryErrors()), u"接口没有返回内容。"_s);
    EXPECT_EQ(SeriesStore::summary(name), u"# 旧的总览"_s);

    // This reply has text but is marked as cut off. It is refused like the empty one, and its
    // error takes the place of the earlier one.
    service.setScript([](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(u"# 截断的"_s);
        a.cutOff = true;
        return a;
    });
    m.writeSeriesSummary(name);
    ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(AppModel::seriesKey(name)); }));
    EXPECT_TRUE(AppModel::seriesErrorEntry(name, m.summaryErrors())->contains(u"长度上限"_s));
    EXPECT_EQ(SeriesStore::summary(name), u"# 旧的总览"_s);
}

TEST_F(AppModelSeriesSummaryTest, TheMissingSummariesOneAfterAnother)
{
    ModelPeer& service = connect(Kind::openAICompatible);
    RecordingPrefs::setAutoClean(false);
    const auto sessions = series();
    SessionMeta silent = addRecording(4, u"没有转写"_s);  // no transcript: not counted
    silent.series = u"周会 / 产品:线"_s;
    library().save(silent);
    AppModel& m = make();
    const QString name = u"周会 / 产品:线"_s;
    m.summarizeMissing(name);
    EXPECT_TRUE(m.isSummarizingMissing(name));
    // Of the four recordings two have summaries and one has no transcript: 4 - 2 - 1 = 1.
    EXPECT_EQ(m.jobs().value(AppModel::seriesMissingKey(name)).status, u"正在给 1 场生成总结…"_s);
    ASSERT_TRUE(waitFor([&] { return !m.isSummarizingMissing(name); }, 20'000));
    // One request for the third recording and nothing else: filling the gaps does not go on to
    // write the overview.
    EXPECT_EQ(service.exchanges().size(), 1u);
    EXPECT_TRUE(library().summary(sessions[2].id));
    // Unlike the overview, a recording's summary written this way does bring a notice.
    ASSERT_TRUE(notified(u"总结好了"_s));

    m.summarizeMissing(name);  // nothing is missing any more: nothing happens
    // Can be checked without waiting, since a run that starts is visible as soon as the call
    // returns, as seen above.
    EXPECT_FALSE(m.isSummarizingMissing(name));
}
