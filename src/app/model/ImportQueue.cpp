/*
 * Names new imports and finds or removes them in a vector kept oldest first. Lookups return
 * copies, so changing a result does not change the queue.
 */
#include "app/model/ImportQueue.h"

#include <QFileInfo>

#include <algorithm>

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
    // A path ending in "watch" with the query "v=1" gives "watch?v=1"; the query keeps links with
    // the same path apart.
    QString name = link.fileName();
    if (name.isEmpty() || name == u"/"_s)
        name = link.host().isEmpty() ? link.toString() : link.host();
    if (link.hasQuery())
        name += u'?' + link.query();
    return name;
}

std::optional<ImportItem> ImportQueue::item(const QUuid& id) const
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const ImportItem& i) { return i.id == id; });
    return it == items.end() ? std::nullopt : std::optional(*it);
}

std::optional<ImportItem> ImportQueue::nextQueued() const
{
    // Searching from the front picks the oldest waiting item and passes over failed or running
    // ones.
    const auto it = std::find_if(items.begin(), items.end(), [](const ImportItem& i) { return i.isQueued(); });
    return it == items.end() ? std::nullopt : std::optional(*it);
}

void ImportQueue::remove(const QUuid& id)
{
    std::erase_if(items, [&](const ImportItem& i) { return i.id == id; });
}
