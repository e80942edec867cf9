#include "exchange/ImportQueue.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Stage = ImportItem::Stage;

ImportItem file(const QString& name = u"a.mp3"_s)
{
    return ImportItem(QUuid::createUuid(), {ImportItem::Origin::Kind::file, QUrl::fromLocalFile(u"/m/"_s + name)});
}

TEST(ImportItemTest, CardTextsFollowTheStage)
{
    struct Case {
        Stage stage;
        QString status;
        std::optional<double> progress;
        std::optional<QString> nextWithSummary, nextWithout;
    };
    const std::vector<Case> cases = {
        {Stage::queued(), u"排队中"_s, std::nullopt, u"然后转写、总结"_s, u"然后转写"_s},
        {Stage::gettingTool(), u"准备下载工具"_s, std::nullopt, u"然后转写、总结"_s, u"然后转写"_s},
        {Stage::downloading(0.999), u"下载 99%"_s, 0.999, u"然后转写、总结"_s, u"然后转写"_s},
        {Stage::downloading(1), u"下载 100%"_s, 1.0, u"然后转写、总结"_s, u"然后转写"_s},
        {Stage::copying(), u"导入声音"_s, std::nullopt, u"然后转写、总结"_s, u"然后转写"_s},
        {Stage::transcribing(0, 30), u"转写 0 / 1 分钟"_s, 0.0, u"然后总结"_s, u"转写完就好"_s},
        {Stage::transcribing(125, 600), u"转写 2 / 10 分钟"_s, 125.0 / 600, u"然后总结"_s, u"转写完就好"_s},
        {Stage::transcribing(700, 600), u"转写 10 / 10 分钟"_s, 1.0, u"然后总结"_s, u"转写完就好"_s},
        {Stage::transcribing(10, 0), u"转写"_s, std::nullopt, u"然后总结"_s, u"转写完就好"_s},
        {Stage::failed(u"坏了"_s), u"没导入成功"_s, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ImportItem item = file();
        item.stage = c.stage;
        EXPECT_EQ(item.statusText(), c.status);
        EXPECT_EQ(item.progress(), c.progress) << c.status.toStdString();
        EXPECT_EQ(item.nextStepText(true), c.nextWithSummary) << c.status.toStdString();
        EXPECT_EQ(item.nextStepText(false), c.nextWithout) << c.status.toStdString();
    }
}

TEST(ImportItemTest, NamesAndSourceLabels)
{
    struct Case {
        QString link, name, label;
    };
    const std::vector<Case> cases = {
        {u"https://www.example.com/"_s, u"www.example.com"_s, u"example.com"_s},
        {u"https://www.video.test/watch?v=abc"_s, u"watch?v=abc"_s, u"video.test"_s},
        {u"https://clips.test/a/b/talk.mp4"_s, u"talk.mp4"_s, u"clips.test"_s},
    };
    for (const Case& c : cases) {
        const ImportItem item(QUuid::createUuid(), {ImportItem::Origin::Kind::link, QUrl(c.link)});
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.sourceLabel(), c.label);
        EXPECT_TRUE(item.isLink() && item.isQueued());
    }
    EXPECT_EQ(file(u"talk.mkv"_s).name, u"talk.mkv"_s);
    EXPECT_EQ(file().sourceLabel(), u"文件"_s);
}

TEST(ImportQueueTest, OrderStagesAndUnknownIds)
{
    ImportQueue queue;
    ImportItem failedA = file(), failedB = file(), first = file(), busy = file(), second = file();
    failedA.stage = Stage::failed(u"x"_s);
    failedB.stage = Stage::failed(u"y"_s);
    busy.stage = Stage::copying();
    for (const ImportItem& i : {failedA, busy, failedB, first, second})
        queue.append(i);
    queue.setStage(busy.id, Stage::transcribing(5, 60));

    EXPECT_EQ(queue.nextQueued()->id, first.id);
    EXPECT_EQ(queue.ahead(first.id), 1);   // the failed ones do not count
    EXPECT_EQ(queue.ahead(second.id), 2);
    EXPECT_EQ(queue.ahead(QUuid::createUuid()), 0);
    ASSERT_EQ(queue.active().size(), 3u);
    EXPECT_EQ(queue.active()[0].stage, Stage::transcribing(5, 60));

    const ImportQueue before = queue;
    queue.setStage(QUuid::createUuid(), Stage::copying());
    queue.update(QUuid::createUuid(), [](ImportItem& i) { i.name = u"changed"_s; });
    queue.remove(QUuid::createUuid());
    EXPECT_EQ(queue, before);

    queue.update(first.id, [](ImportItem& i) { i.sessionID = u"2025-03-01_093000"_s; });
    EXPECT_EQ(queue.item(first.id)->sessionID, u"2025-03-01_093000"_s);
    queue.remove(busy.id);
    EXPECT_EQ(queue.ahead(first.id), 0);
    EXPECT_EQ(queue.items.size(), 4u);
}

}  // namespace
