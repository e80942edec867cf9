#include "library/SegmentAppender.h"

#include "support/FileSizeLimit.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QFile>

#include <thread>

using namespace Qt::StringLiterals;

TEST(SegmentAppender, AppendsAfterExistingLines)
{
    TempHome home;
    const QString path = home.path(u"transcript.jsonl"_s);
    writeFile(path, TranscriptSegment{0, 1, u"one"_s}.jsonLine() + TranscriptSegment{1, 2, u"two"_s}.jsonLine());
    SegmentAppender appender(path);
    appender.append({2, 3, u"three"_s});
    EXPECT_EQ(TranscriptSegment::lines(readFile(path)),
              (std::vector<TranscriptSegment>{{0, 1, u"one"_s}, {1, 2, u"two"_s}, {2, 3, u"three"_s}}));
}

TEST(SegmentAppender, TornLastLineLosesOnlyItself)
{
    TempHome home;
    const QString path = home.path(u"transcript.jsonl"_s);
    writeFile(path, TranscriptSegment{0, 1, u"kept"_s}.jsonLine() + "{\"start\":1,\"end\":2,\"te");  // a crash mid-write
    {
        SegmentAppender appender(path);
        appender.append({5, 6, u"after the crash"_s});
    }
    EXPECT_EQ(TranscriptSegment::lines(readFile(path)),
              (std::vector<TranscriptSegment>{{0, 1, u"kept"_s}, {5, 6, u"after the crash"_s}}));
}

TEST(SegmentAppender, FailedAppendLeavesNoHalfLine)
{
    const QByteArray kept = TranscriptSegment{0, 1, u"kept"_s}.jsonLine();
    const TranscriptSegment lost{1, 2, u"lost to a full disk"_s};
    // How much of the failing line the disk takes before it is full.
    for (const qsizetype room : {qsizetype(0), qsizetype(10), lost.jsonLine().size() - 1}) {
        TempHome home;
        const QString path = home.path(u"transcript.jsonl"_s);
        writeFile(path, kept);
        SegmentAppender appender(path);
        {
            FileSizeLimit full(rlim_t(kept.size() + room));
            EXPECT_FALSE(appender.append(lost)) << "the owner hears of the gap";
        }
        EXPECT_EQ(readFile(path), kept) << room;
        EXPECT_TRUE(appender.append({2, 3, u"after space came back"_s}));
        EXPECT_EQ(TranscriptSegment::lines(readFile(path)),
                  (std::vector<TranscriptSegment>{{0, 1, u"kept"_s}, {2, 3, u"after space came back"_s}}))
            << room;
    }
}

TEST(SegmentAppender, LinesFromManyThreadsStayWhole)
{
    TempHome home;
    const QString path = home.path(u"transcript.jsonl"_s);
    SegmentAppender appender(path);
    const QString longText = QString(4000, u'字');  // larger than a pipe-sized write
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                appender.append({double(t), double(i), longText});
        });
    for (std::thread& th : threads)
        th.join();
    const auto lines = TranscriptSegment::lines(readFile(path));
    EXPECT_EQ(lines.size(), 200u);
    EXPECT_EQ(readFile(path).count('\n'), 200);
}

TEST(SegmentAppender, AppendAfterCloseChangesNothing)
{
    TempHome home;
    const QString path = home.path(u"transcript.jsonl"_s);
    SegmentAppender appender(path);
    appender.append({0, 1, u"in"_s});
    appender.close();
    appender.append({1, 2, u"out"_s});
    EXPECT_EQ(TranscriptSegment::lines(readFile(path)), (std::vector<TranscriptSegment>{{0, 1, u"in"_s}}));
}

TEST(SegmentAppender, UnopenableFileIgnoresAppends)
{
    TempHome home;
    SegmentAppender appender(home.path(u"no/such/folder/transcript.jsonl"_s));
    EXPECT_FALSE(appender.append({0, 1, u"lost"_s}));
    appender.close();
    EXPECT_FALSE(QFile::exists(home.path(u"no/such/folder/transcript.jsonl"_s)));
}
