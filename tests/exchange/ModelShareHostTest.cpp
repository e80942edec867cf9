/*
 * Tests sharing a recording's report through the real model. The fixture stores one recording with
 * a saved report; ModelShareHost renders and describes that report, and ExchangeJobs tells
 * ShareCenter when its page is written again. No page is uploaded: a share is simulated by handing
 * ShareCenter a record.
 */
#include "ModelFixture.h"

#include "base/Settings.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ModelShareHost.h"
#include "exchange/ShareCenter.h"
#include "support/SilentShareDialogs.h"
#include "library/SessionStore.h"
#include "report/ReportCoding.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// The share client over the real model: the recording's own report, rendered for
// sharing, and every report page write followed online while the recording is shared.
class ModelShareHostTest : public ModelFixture {
protected:
    // The base class sets up first, and the recording must exist before the report, which is saved
    // under its id. The times are fixed in UTC, so the report does not depend on the clock or time
    // zone.
    void SetUp() override
    {
        ModelFixture::SetUp();
        make();
        meta = addRecording(3, u"周会"_s);
        Report report;
        report.navTitle = u"导航"_s;
        report.title = u"预算周会"_s;
        report.lede = u"先谈预算。"_s;
        report.recordedAt = QDateTime(QDate(2025, 3, 3), QTime(10, 0), QTimeZone::utc());
        report.createdAt = report.recordedAt;
        report.summaryDigest = contentDigest(u"总结"_s);
        // The texts are Chinese but the language says English, so reportIsChinese() must go by
        // this field.
        report.language = u"en"_s;
        library().saveReport(report, meta.id);
    }

    SessionMeta meta;
    Settings settings{home.path(u"share-settings.json"_s)};
    SilentShareDialogs dialogs;
};

TEST_F(ModelShareHostTest, TheSharedPageIsTheRecordingsReport)
{
    ModelShareHost host(*model);
    const auto page = host.sharedPage(meta.id, u"https://share.test"_s, u"https://share.test/p/1"_s);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->contains(u"预算周会"_s));
    EXPECT_TRUE(page->contains(u"noindex"_s));
    EXPECT_TRUE(page->contains(u"https://share.test/p/1"_s));
    EXPECT_FALSE(host.reportIsChinese(meta.id));
    EXPECT_TRUE(host.reportReadable(meta.id));

    const QString before = host.reportStamp(meta.id);
    // Only the lede changes and the report keeps its createdAt, so the stamp must depend on more
    // than that time.
    Report changed = *library().report(meta.id);
    changed.lede = u"先谈预算，再谈招聘。"_s;
    library().saveReport(changed, meta.id);
    EXPECT_NE(host.reportStamp(meta.id), before);

    // A recording without a report has no page to share and counts as not readable.
    const SessionMeta bare = addRecording(4, u"没有报告"_s);
    EXPECT_FALSE(host.sharedPage(bare.id, u"https://share.test"_s, std::nullopt));
    EXPECT_FALSE(host.reportReadable(bare.id));
}

TEST_F(ModelShareHostTest, AReportPageWriteOfASharedRecordingSchedulesItsUpdate)
{
    ModelShareHost host(*model);
    ShareCenter center(host, dialogs, settings);
    // The callback returns a pointer to center, which is declared earlier and so outlives jobs.
    ExchangeJobs jobs([&] { return &center; });

    ASSERT_TRUE(jobs.writeReportPage(*model, meta.id));
    // Writing the page succeeds either way; without a share record there is just nothing online to
    // update.
    EXPECT_FALSE(center.syncPending(meta.id)) << "not shared";

    // Setting the record is all it takes to count as shared. The same write as before now leaves
    // an update pending.
    center.setRecord(ShareRecord{u"p1"_s, u"https://share.test/p/1"_s, u"t"_s, QString(64, u'0'), 0,
                                 QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())},
                     meta.id);
    ASSERT_TRUE(jobs.writeReportPage(*model, meta.id));
    EXPECT_TRUE(center.syncPending(meta.id));
}

}  // namespace
