#include "ask/AskScope.h"

#include "core/L10n.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

using namespace Qt::StringLiterals;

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

QString askAllScopeLabel(const AskScope& scope)
{
    if (scope.isAll())
        return QCoreApplication::translate("AskAll", "全部录音");
    QStringList parts;
    if (scope.series)
        parts.append(*scope.series);
    if (scope.from || scope.to) {
        const QLocale locale = L10n::locale();
        const QString format = L10n::isEnglish() ? u"MMM d"_s : u"M月d日"_s;
        const QString start = scope.from ? locale.toString(scope.from->toLocalTime().date(), format) : u"…"_s;
        QString end = QCoreApplication::translate("AskAll", "今天");
        if (scope.to) {
            const QDate last = scope.to->toLocalTime().date().addDays(-1);
            if (last.isValid())
                end = locale.toString(last, format);
        }
        parts.append(start + u'–' + end);
    }
    return parts.join(u" · "_s);
}
