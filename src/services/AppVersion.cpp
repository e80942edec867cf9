/*
 * Reads dotted version numbers and compares them part by part as numbers, so 1.10 is newer than
 * 1.9. Text that parse() refuses is never newer, nor is anything newer than it.
 */
#include "services/AppVersion.h"

#include "core/AppRelease.h"

#include <QStringList>

namespace AppVersion {

QString current()
{
    const QString version = AppRelease::version();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

std::optional<QList<qint64>> parse(const QString& text)
{
    const QStringList pieces = text.split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() < 2 || pieces.size() > 4)
        return std::nullopt;
    QList<qint64> numbers;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            return std::nullopt;
        // Checked by hand because toLongLong() would also accept a sign, as in "+1".
        for (const QChar c : piece)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        bool ok = false;
        // With digits assured, this fails only on overflow.
        const qint64 n = piece.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        numbers.append(n);
    }
    return numbers;
}

bool isNewer(const QString& a, const QString& b)
{
    auto x = parse(a);
    auto y = parse(b);
    if (!x || !y)
        return false;
    // Missing parts count as zero: 1.2 against 1.2.0 compares equal.
    while (x->size() < y->size())
        x->append(0);
    while (y->size() < x->size())
        y->append(0);
    for (qsizetype i = 0; i < x->size(); ++i)
        if (x->at(i) != y->at(i))
            return x->at(i) > y->at(i);
    return false;
}

}  // namespace AppVersion
