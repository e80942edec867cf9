/*
 * Names queue entries, words the texts shown for them, and finds, changes and removes entries by
 * id. Texts and progress are worked out from an entry's origin and stage on each call, so a stage
 * change needs no other refresh. item(), nextQueued() and active() hand out copies; to change a
 * queued entry, go through setStage() or update(). The order of items matters, since it decides
 * which entry comes next and how many stand ahead.
 */
#include "exchange/ImportQueue.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

ImportItem::ImportItem(QUuid newId, Origin newOrigin, std::optional<QString> newName)
    : id(newId), origin(std::move(newOrigin))
{
    if (newName)
        name = *newName;
    else if (isLink())
        name = linkName(origin.url);
    else
        name = QFileInfo(origin.url.toLocalFile()).fileName();
}

QString ImportItem::linkName(const QUrl& link)
{
    // A path ending in /watch with the query v=1 gives "watch?v=1", so links that differ only in
    // their query keep different names.
    QString name = link.fileName();
    if (name.isEmpty() || name == u"/"_s)
        name = link.host().isEmpty() ? link.toString() : link.host();
    if (link.hasQuery())
        name += u'?' + link.query();
    return name;
}

QString ImportItem::sourceLabel() const
{
    if (!isLink())
        return QCoreApplication::translate("ImportItem", "文件");
    QString label = origin.url.host().isEmpty() ? origin.url.toString() : origin.url.host();
    if (label.startsWith(u"www."_s))
        label.remove(0, 4);
    return label;
}

QString ImportItem::statusText() const
{
    switch (stage.kind) {
    case Stage::Kind::queued:
        return QCoreApplication::translate("ImportItem", "排队中");
    case Stage::Kind::gettingTool:
        return QCoreApplication::translate("ImportItem", "准备下载工具");
    case Stage::Kind::downloading:
        // Rounds down, so 0.999 shows 99, and 100 appears only once the fraction reaches 1.
        return QCoreApplication::translate("ImportItem", "下载 %1%")
            .arg(qint64(std::floor(std::clamp(stage.fraction, 0.0, 1.0) * 100)));
    case Stage::Kind::copying:
        return QCoreApplication::translate("ImportItem", "导入声音");
    case Stage::Kind::transcribing: {
        // Written as a negation so that a NaN total is caught along with zero and negative ones.
        if (!(stage.total > 0))
            return QCoreApplication::translate("ImportItem", "转写");
        // The total rounds up to at least one minute and the done part rounds down: 100 of 150
        // seconds shows 1 / 3, and 10 of 20 seconds shows 0 / 1.
        const qint64 total = std::max<qint64>(qint64(std::ceil(stage.total / 60)), 1);
        const qint64 done = std::min<qint64>(qint64(std::floor(std::max(stage.done, 0.0) / 60)), total);
        return QCoreApplication::translate("ImportItem", "转写 %1 / %2 分钟").arg(done).arg(total);
    }
    case Stage::Kind::failed:
        return QCoreApplication::translate("ImportItem", "没导入成功");
    }
    return {};
}

std::optional<double> ImportItem::progress() const
{
    if (stage.kind == Stage::Kind::downloading)
        return std::clamp(stage.fraction, 0.0, 1.0);
    if (stage.kind == Stage::Kind::transcribing && stage.total > 0)
        return std::clamp(stage.done / stage.total, 0.0, 1.0);
    return std::nullopt;
}

std::optional<QString> ImportItem::nextStepText(bool summarizes) const
{
    switch (stage.kind) {
    case Stage::Kind::failed:
        return std::nullopt;
    case Stage::Kind::transcribing:
        return summarizes ? QCoreApplication::translate("ImportItem", "然后总结")
                          : QCoreApplication::translate("ImportItem", "转写完就好");
    default:
        return summarizes ? QCoreApplication::translate("ImportItem", "然后转写、总结")
                          : QCoreApplication::translate("ImportItem", "然后转写");
    }
}

std::optional<ImportItem> ImportQueue::item(const QUuid& id) const
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const ImportItem& i) { return i.id == id; });
    return it == items.end() ? std::nullopt : std::optional(*it);
}

std::optional<ImportItem> ImportQueue::nextQueued() const
{
    // Failed entries stay in the queue but are passed over here, so they are not tried again by
    // themselves.
    const auto it = std::find_if(items.begin(), items.end(), [](const ImportItem& i) { return i.isQueued(); });
    return it == items.end() ? std::nullopt : std::optional(*it);
}

void ImportQueue::remove(const QUuid& id)
{
    std::erase_if(items, [&](const ImportItem& i) { return i.id == id; });
}

std::vector<ImportItem> ImportQueue::active() const
{
    std::vector<ImportItem> out;
    std::copy_if(items.begin(), items.end(), std::back_inserter(out), [](const ImportItem& i) { return !i.isFailed(); });
    return out;
}

int ImportQueue::ahead(const QUuid& id) const
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const ImportItem& i) { return i.id == id; });
    if (it == items.end())
        return 0;
    // Stops short of the entry itself. With a failed, a running and then this entry the answer is
    // 1.
    return int(std::count_if(items.begin(), it, [](const ImportItem& i) { return !i.isFailed(); }));
}

void ImportQueue::setStage(const QUuid& id, const ImportItem::Stage& stage)
{
    update(id, [&](ImportItem& i) { i.stage = stage; });
}

void ImportQueue::update(const QUuid& id, const std::function<void(ImportItem&)>& change)
{
    // change works on the stored entry itself, so it must not add or remove items in this queue
    // while it uses that reference.
    const auto it = std::find_if(items.begin(), items.end(), [&](const ImportItem& i) { return i.id == id; });
    if (it != items.end())
        change(*it);
}
