/*
 * Pulls one JSON object or list out of free text by cutting from the first opening bracket to the
 * last closing one, then parsing that stretch, if need be after dropping trailing commas. Object
 * and list stretches compete, and the first that parses wins. A small separate helper strips
 * highlight marks.
 */
#include "report/ReportJSON.h"

#include "base/Graphemes.h"
#include "base/JsonReader.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace ReportJSON {

namespace {

std::optional<QJsonValue> parsed(const QString& candidate)
{
    QJsonParseError error;
    const QJsonDocument doc = Json::document(candidate.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (doc.isObject())
        return QJsonValue(doc.object());
    if (doc.isArray())
        return QJsonValue(doc.array());
    return std::nullopt;
}

std::optional<QString> stretch(const QString& reply, QChar open, QChar close)
{
    const qsizetype first = reply.indexOf(open);
    const qsizetype last = reply.lastIndexOf(close);
    if (first < 0 || last < 0 || first >= last)
        return std::nullopt;
    return reply.mid(first, last - first + 1);
}

}  // namespace

std::optional<QJsonValue> value(const QString& reply)
{
    try {
        std::vector<QString> candidates;
        if (auto o = stretch(reply, u'{', u'}'))
            candidates.push_back(*o);
        // In [{"a":1}] the list stretch is longer than the object inside it, so it is tried first;
        // in {"a":[1]} the object is.
        if (auto l = stretch(reply, u'[', u']')) {
            // Longest first; at equal length the object stays first.
            if (!candidates.empty() && Graphemes::count(*l) > Graphemes::count(candidates.front()))
                candidates.insert(candidates.begin(), *l);
            else
                candidates.push_back(*l);
        }
        static const QRegularExpression trailingComma(u",\\s*([}\\]])"_s);
        // The untouched text is tried first, so valid JSON is never altered by the repair. That
        // turns [1, 2, ] into [1, 2].
        for (const QString& candidate : candidates) {
            if (auto v = parsed(candidate))
                return v;
            QString repaired = candidate;
            repaired.replace(trailingComma, u"\\1"_s);
            if (auto v = parsed(repaired))
                return v;
        }
    } catch (const std::exception&) {
        // A reply that cannot be read is no reply; the caller words its own message.
    }
    return std::nullopt;
}

}  // namespace ReportJSON

namespace Highlight {

QString plain(const QString& text)
{
    QString out = text;
    out.replace(u"=="_s, QString());
    return out;
}

}  // namespace Highlight
