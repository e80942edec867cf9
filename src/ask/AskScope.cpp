#include "ask/AskScope.h"

#include <QTimeZone>

const AskScope& AskScope::all()
{
    static const AskScope scope;
    return scope;
}

AskScope AskScope::lastDays(int days, const QDateTime& now)
{
    // Calendar-day steps from local midnight, so a daylight-saving change does not move the boundary.
    const QDate start = now.toLocalTime().date().addDays(-qint64(days));
    AskScope scope;
    if (start.isValid())
        scope.from = start.startOfDay();
    return scope;
}

AskScope AskScope::days(const QDate& first, const QDate& last)
{
    AskScope scope;
    scope.from = first.startOfDay();
    scope.to = last.addDays(1).startOfDay();
    return scope;
}

QStringList AskScope::filter(const std::vector<Item>& items) const
{
    QStringList out;
    for (const Item& item : items) {
        if (series && item.series != series)
            continue;
        if (from && item.date < *from)
            continue;
        if (to && item.date >= *to)
            continue;
        out.append(item.id);
    }
    return out;
}
