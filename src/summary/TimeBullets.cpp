/*
 * Removes a time that a summary section repeats on its bullets. The text is cut at "## " lines and
 * each section is judged by itself.
 */
#include "summary/TimeBullets.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace TimeBullets {

QString stripUniform(const QString& text)
{
    // Unicode classes for \s and \d, as the ICU form of the pattern has them.
    static const QRegularExpression pattern(u"^(\\s*[-*]\\s*)\\[(\\d{1,2}:\\d{2}:\\d{2})\\]\\s*"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid())
        return text;
    QStringList lines = text.split(u'\n');
    qsizetype begin = 0;
    while (begin < lines.size()) {
        // Starts one past `begin`, so a section's own heading does not end it. Text before the
        // first heading forms a section too.
        qsizetype end = begin + 1;
        while (end < lines.size() && !lines[end].startsWith(u"## "_s))
            ++end;
        std::vector<std::pair<qsizetype, QRegularExpressionMatch>> hits;
        for (qsizetype i = begin; i < end; ++i)
            if (QRegularExpressionMatch m = pattern.match(lines[i]); m.hasMatch())
                hits.emplace_back(i, std::move(m));
        // Three bullets at [00:12:30] lose it; two, or three with one at another time, keep
        // theirs. Bullets without a time do not count either way.
        const bool uniform = hits.size() >= 3 && std::all_of(hits.begin(), hits.end(), [&](const auto& h) {
                                 return h.second.captured(2) == hits.front().second.captured(2);
                             });
        // The indent and bullet sign stay: "- [00:12:30] Point" becomes "- Point".
        if (uniform)
            for (const auto& [i, m] : hits)
                lines[i] = m.captured(1) + lines[i].mid(m.capturedEnd(0));
        begin = end;
    }
    return lines.join(u'\n');
}

}  // namespace TimeBullets
