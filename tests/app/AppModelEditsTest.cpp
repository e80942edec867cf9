/*
 * Runs word-level edits through AppModel and checks the result in the recording's files and in
 * what the model shows. SetUp stores a transcript that uses "cloud" in two of its three
 * paragraphs. A test writes whatever further summary, report or edits it needs before it calls
 * make(), then acts on the model and reads back through library(). The model's revision, taken
 * before the edit, tells whether a change was announced once or not at all.
 */
#include "ModelFixture.h"

#include "vocabulary/Vocabulary.h"
#include "core/AppPaths.h"
#include "library/CleanupState.h"
#include "library/TranscriptEdits.h"
#include "report/ReportCoding.h"

#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Logs the id and refreshes nothing, so a test sees which report page a replacement asked for, and
// a second request for the same page would show as a second entry.
class CountingSummaries : public SummaryService {
public:
    void refreshReportPage(AppModel&, const QString& id) override { refreshed.push_back(id); }
    std::vector<QString> refreshed;
};

// A file rewritten, even with the same bytes, has another inode or change time.
QString identity(const QString& path)
{
    // An empty string means that stat failed. Two missing files would therefore compare equal, so
    // compare only files known to exist.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // A file swapped in by rename gets another inode, one written in place another change time.
    // The nanoseconds tell apart two writes within the same second.
    return u"%1:%2.%3"_s.arg(st.st_ino).arg(st.st_ctim.tv_sec).arg(st.st_ctim.tv_nsec);
}

// The digest ties the report to the summary text passed in. Pass the text that is also saved as
// the summary for a report that matches it, or another text for one left over from earlier
// wording.
Report reportFrom(const QString& summary, const QString& lede)
{
    Report report;
    report.navTitle = u"导航"_s;
    report.title = u"标题"_s;
    report.lede = lede;
    report.recordedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc());
    report.createdAt = report.recordedAt;
    report.summaryDigest = contentDigest(summary);
    // Holds the searched word on purpose: a replacement that ran over every string of the report
    // would change this one too.
    report.model = u"cloud-model"_s;
    return report;
}

class AppModelEditsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        summaries = std::make_shared<CountingSummaries>();
        // The test double has to be in services before a test calls make().
        services.summaries = summaries;
        meta = addRecording(1, u"聊聊 cloud 和 Cloud Code"_s);
        // The middle paragraph lacks the word, and the last has it only as the capitalised "Cloud
        // Code", so a match has to ignore case.
        library().saveTranscript({{0, 2, u"我们用 cloud 写代码"_s}, {10, 12, u"另一段没有那个词"_s},
                                  {20, 22, u"Cloud Code 很好"_s}},
                                 meta.id);
    }

    std::shared_ptr<CountingSummaries> summaries;
    SessionMeta meta;
};

}  // namespace

TEST_F(AppModelEditsTest, CountsTheTitleTheSummaryAndTheReadableTranscript)
{
    library().saveSummary(u"## 一句话\ncloud 的用法"_s, meta.id);
    AppModel& m = make();
    // "Cloud Code" is counted once, not again as "cloud" inside it.
    EXPECT_EQ(m.matchCount(u"Cloud Code、cloud"_s, meta.id), 5);  // title 2, summary 1, transcript 2
    // Same total by another way: each "Cloud Code" now counts through its first word, which
    // matches despite the capital C. Title 2, summary 1, transcript 2.
    EXPECT_EQ(m.matchCount(u"cloud"_s, meta.id), 5);
    // An id without a recording counts as zero matches.
    EXPECT_EQ(m.matchCount(u"cloud"_s, u"2020-01-01_000000"_s), 0);
}

TEST_F(AppModelEditsTest, ReplacesInEveryFormButTheRecognisedTranscript)
{
    const QString summary = u"## 一句话\n讲 cloud 怎么写代码"_s;
    library().saveSummary(summary, meta.id);
    library().saveReport(reportFrom(summary, u"cloud 的报告"_s), meta.id);
    // Overrides the 10–12 s paragraph, whose recognised text does not hold the word. Here the
    // match exists only in the hand edit, so the replacement has to reach the edits as well as the
    // transcript.
    library().saveEdits({ParagraphEdit{10, 12, u"手改过：cloud 也在这"_s, false, {}}}, meta.id);
    const QByteArray recognised = readFile(path(u"transcript.jsonl"_s, meta.id));
    AppModel& m = make();
    // Puts an entry under this id, even if a null one, so that the check below can see the
    // replacement drop it.
    m.cleaners().insert(meta.id, nullptr);
    const qint64 revision = m.revision();

    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, meta.id);

    // Compared byte for byte: the recogniser's own words stay as they were, and the new wording
    // goes to the cleaned paragraphs and the edits.
    EXPECT_EQ(readFile(path(u"transcript.jsonl"_s, meta.id)), recognised);
    const auto cleaned = library().cleaned(meta.id);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->paragraphs.size(), 2u);  // the paragraphs that held the word
    const auto readable = m.readableParagraphs(meta.id);
    ASSERT_EQ(readable.size(), 3u);
    EXPECT_EQ(readable[0].text, u"我们用 Claude 写代码"_s);
    EXPECT_EQ(readable[1].text, u"手改过：Claude 也在这"_s);
    EXPECT_EQ(readable[2].text, u"Claude Code 很好"_s);
    const QString newSummary = u"## 一句话\n讲 Claude 怎么写代码"_s;
    EXPECT_EQ(library().summary(meta.id), newSummary);
    const auto report = library().report(meta.id);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->lede, u"Claude 的报告"_s);
    EXPECT_EQ(report->model, u"cloud-model"_s);  // untouched keys stay
    // The digest has to move with the rewritten summary. With the old one the report would no
    // longer match the summary it was made from.
    EXPECT_EQ(report->summaryDigest, contentDigest(newSummary));
    EXPECT_TRUE(m.currentReport(meta.id));
    EXPECT_EQ(library().meta(meta.id)->title, u"聊聊 Claude 和 Claude Code"_s);
    EXPECT_FALSE(library().meta(meta.id)->titleIsAutomatic);
    // The list held by the model has to show the new title too, not just the metadata on disk.
    EXPECT_EQ(m.sessions()[0].title, u"聊聊 Claude 和 Claude Code"_s);
    EXPECT_FALSE(m.cleaners().contains(meta.id));
    EXPECT_EQ(summaries->refreshed, std::vector<QString>{meta.id});
    // Title, transcript, edits, summary and report change in one call, yet the revision rises by
    // one.
    EXPECT_EQ(m.revision(), revision + 1);
}

// The report's digest belongs to another text than the saved summary. The summary is rewritten,
// while the report's lede and digest stay; a fresh digest would pass the old report off as
// current.
TEST_F(AppModelEditsTest, AReportMadeFromAnEarlierSummaryKeepsItsWording)
{
    library().saveSummary(u"现在的 cloud 总结"_s, meta.id);
    library().saveReport(reportFrom(u"更早的总结"_s, u"cloud 的报告"_s), meta.id);
    AppModel& m = make();
    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, meta.id);
    EXPECT_EQ(library().summary(meta.id), u"现在的 Claude 总结"_s);
    EXPECT_EQ(library().report(meta.id)->lede, u"cloud 的报告"_s);
    EXPECT_EQ(library().report(meta.id)->summaryDigest, contentDigest(u"更早的总结"_s));
}

TEST_F(AppModelEditsTest, LeavesFilesAloneThatHoldNothingToChange)
{
    SessionMeta plain = addRecording(2, u"没有那个词"_s);
    library().saveTranscript({{0, 2, u"cloud"_s}}, plain.id);
    // An edit without a text, so there is no wording in it to replace, although the file exists.
    library().saveEdits({ParagraphEdit{0, 2, std::nullopt, false, {}}}, plain.id);  // changes nothing
    const QString edits = path(u"edits.json"_s, plain.id);
    const QString metaFile = path(u"meta.json"_s, plain.id);
    const QByteArray editsBefore = readFile(edits);
    const QString editsIdentity = identity(edits);
    const QString metaIdentity = identity(metaFile);
    AppModel& m = make();
    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, plain.id);
    EXPECT_EQ(readFile(edits), editsBefore);
    // Equal bytes alone would also pass if the file had been written again with the same content.
    EXPECT_EQ(identity(edits), editsIdentity);
    EXPECT_EQ(identity(metaFile), metaIdentity);
    // Shows that the replacement did run, so the untouched files are not merely the result of a
    // refusal.
    EXPECT_EQ(m.readableParagraphs(plain.id)[0].text, u"Claude"_s);
}

// Each obstacle is set, tried and cleared before the next one, so that every refusal has a single
// cause. The checks at the end cover all the attempts together.
TEST_F(AppModelEditsTest, RefusedWhileAJobWritesTheSameFilesOrForNothing)
{
    library().saveSummary(u"cloud"_s, meta.id);
    AppModel& m = make();
    const QStringList before = library().files(meta.id);
    const qint64 revision = m.revision();

    m.replaceEverywhere(u" 、,；\n"_s, u"Claude"_s, meta.id);  // separators only
    m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, {}});
    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, meta.id);
    m.setJob(meta.id, std::nullopt);
    m.setReportJob(meta.id, u"正在连接 X…"_s);
    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, meta.id);
    m.setReportJob(meta.id, std::nullopt);
    recorder->setCurrent(meta);
    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, meta.id);
    recorder->setCurrent(std::nullopt);
    m.replaceEverywhere(u"cloud"_s, u"Claude"_s, u"2020-01-01_000000"_s);

    // The list of file names would reveal a cleaned transcript or other file created by a refused
    // call.
    EXPECT_EQ(library().files(meta.id), before);
    EXPECT_EQ(library().summary(meta.id), u"cloud"_s);
    // Setting and clearing the jobs must not raise the revision either.
    EXPECT_EQ(m.revision(), revision);
}

TEST_F(AppModelEditsTest, AFixCanBecomeARule)
{
    AppModel& m = make();
    const qint64 version = m.rulesVersion();
    const qint64 revision = m.revision();
    std::vector<std::vector<ReplacementRule>> published;
    QObject::connect(&m, &AppModel::replacementRulesChanged,
                     [&](const std::vector<ReplacementRule>& rules) { published.push_back(rules); });

    // The enumeration comma separates two words to look for, and the spaces around the second are
    // trimmed. Both end up in one rule.
    m.addReplacementRule(u"cloud、 克劳德 "_s, u"Claude"_s);

    const std::vector<ReplacementRule> expected = {{{u"cloud"_s, u"克劳德"_s}, u"Claude"_s}};
    EXPECT_EQ(m.replacementRules(), expected);
    // One signal for the whole change, carrying the complete list of rules.
    EXPECT_EQ(published, std::vector<std::vector<ReplacementRule>>{expected});
    EXPECT_EQ(m.rulesVersion(), version + 1);
    EXPECT_EQ(ReplacementRules::load(ReplacementRules::fileURL(AppPaths::root())), expected);
    EXPECT_TRUE(m.vocabulary().contains(u"Claude"_s));
    // The details are looked up by the lower-case form, while the vocabulary itself keeps the word
    // as "Claude".
    EXPECT_EQ(m.vocabularyMeta().value(u"claude"_s).source, VocabularySource::replace);
    EXPECT_EQ(Vocabulary::load(Vocabulary::fileURL(AppPaths::root())), QStringList{u"Claude"_s});
    EXPECT_EQ(m.revision(), revision + 1);
    // No replacement was run on this recording: the rule alone changes how its stored transcript
    // reads.
    EXPECT_EQ(m.readableParagraphs(meta.id)[0].text, u"我们用 Claude 写代码"_s);
}
