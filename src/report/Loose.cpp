#include "report/Loose.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Loose {

namespace {

// The C-locale reading of a whole text: nothing may stand before or after the number.
std::optional<double> decimal(const QString& s)
{
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double d = s.toDouble(&ok);  // QString::toDouble always reads the C locale
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString numberText(double d)
{
    // Whole values print without a fraction or exponent, as a model writes them.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString trimmedAtEnds(const QString& s, const auto& drop)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && drop(s[begin]))
        ++begin;
    while (end > begin && drop(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

}  // namespace

QString text(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return numberText(v.toDouble());
    return {};
}

QStringList texts(const QJsonValue& v)
{
    QStringList out;
    if (!v.isArray())
        return out;
    for (const QJsonValue& e : v.toArray())
        if (QString t = text(e); !t.isEmpty())
            out.push_back(std::move(t));
    return out;
}

std::optional<double> number(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }
    if (v.isString())
        return decimal(trimmedAtEnds(v.toString(), [](QChar c) { return c == u' ' || c == u'%'; }));
    return std::nullopt;
}

std::optional<double> seconds(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (!v.isString())
        return std::nullopt;
    const QString s = trimmedAtEnds(v.toString(), [](QChar c) {
        return c == u'[' || c == u']' || c == u' ' || c == u'\n';
    });
    const QStringList pieces = s.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() == 2 || pieces.size() == 3) {
        static const QRegularExpression whole(u"\\A[+-]?[0-9]+\\z"_s);
        double total = 0;
        for (const QString& p : pieces) {
            if (!whole.match(p).hasMatch())
                return std::nullopt;
            total = total * 60 + p.toDouble();
        }
        return total;
    }
    return number(QJsonValue(s));
}

bool flag(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    return v.isString() && v.toString() == u"true"_s;
}

std::vector<QJsonObject> objects(const QJsonValue& v)
{
    std::vector<QJsonObject> out;
    if (!v.isArray())
        return out;
    for (const QJsonValue& e : v.toArray())
        if (e.isObject())
            out.push_back(e.toObject());
    return out;
}

std::optional<double> time(const QJsonValue& v)
{
    const auto s = seconds(v);
    return s && std::isfinite(*s) ? s : std::nullopt;
}

}  // namespace Loose
