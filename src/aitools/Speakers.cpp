#include "aitools/Speakers.h"

#include "library/TranscriptTime.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Speakers {

QString resolveMerged(const QString& id, const SpeakerFile& file)
{
    QString current = id;
    QSet<QString> visited;
    while (true) {
        const auto next = file.merged.constFind(current);
        if (next == file.merged.cend() || visited.contains(current))
            return current;
        visited.insert(current);
        current = next.value();
    }
}

std::map<double, QString> speakerIDs(const std::vector<TranscriptParagraph>& paragraphs,
                                     const SpeakerFile& file)
{
    std::map<double, QString> out;
    if (file.turns.empty())
        return out;
    std::vector<SpeakerTurn> turns = file.turns;
    std::stable_sort(turns.begin(), turns.end(),
                     [](const SpeakerTurn& a, const SpeakerTurn& b) { return a.start < b.start; });
    size_t cursor = 0;
    for (const TranscriptParagraph& p : paragraphs) {
        const auto fix = file.fixes.constFind(Transcript::stamp(p.start));
        if (fix != file.fixes.cend()) {
            out[p.start] = resolveMerged(fix.value(), file);
            continue;
        }
        while (cursor < turns.size() && turns[cursor].end <= p.start)
            ++cursor;
        QHash<QString, double> totals;
        for (size_t i = cursor; i < turns.size() && turns[i].start < p.end; ++i) {
            const double overlap = std::min(p.end, turns[i].end) - std::max(p.start, turns[i].start);
            if (overlap > 0)
                totals[resolveMerged(turns[i].speaker, file)] += overlap;
        }
        if (totals.isEmpty())
            continue;
        QString best;
        double bestTotal = -1;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
            if (it.value() > bestTotal || (it.value() == bestTotal && it.key() < best)) {
                best = it.key();
                bestTotal = it.value();
            }
        }
        out[p.start] = best;
    }
    return out;
}

QStringList order(const std::vector<TranscriptParagraph>& paragraphs, const std::map<double, QString>& ids)
{
    struct Total {
        double time = 0;
        double first = 0;
    };
    QHash<QString, Total> totals;
    QStringList seen;
    for (const TranscriptParagraph& p : paragraphs) {
        const auto id = ids.find(p.start);
        if (id == ids.end())
            continue;
        auto it = totals.find(id->second);
        if (it == totals.end()) {
            it = totals.insert(id->second, Total{0, p.start});
            seen.append(id->second);
        }
        it->time += std::max(p.end - p.start, 0.0);
        it->first = std::min(it->first, p.start);
    }
    std::stable_sort(seen.begin(), seen.end(), [&](const QString& a, const QString& b) {
        const Total& ta = totals[a];
        const Total& tb = totals[b];
        if (ta.time != tb.time)
            return ta.time > tb.time;
        return ta.first < tb.first;
    });
    return seen;
}

QString displayName(const QString& id, const SpeakerFile& file, const QStringList& order, bool english)
{
    const QString named = file.names.value(id);
    if (!named.isEmpty())
        return named;
    const qsizetype index = order.indexOf(id);
    const qsizetype number = index < 0 ? order.size() + 1 : index + 1;
    return (english ? u"Speaker "_s : u"说话人 "_s) + QString::number(number);
}

SpeakerFile refitFixes(const SpeakerFile& file, const std::vector<TranscriptParagraph>& paragraphs)
{
    std::vector<std::pair<double, QString>> pairs;
    for (auto it = file.fixes.cbegin(); it != file.fixes.cend(); ++it) {
        std::vector<double> numbers;
        for (const QString& part : it.key().split(u':', Qt::SkipEmptyParts)) {
            bool ok = false;
            const double value = part.toDouble(&ok);
            if (ok)
                numbers.push_back(value);
        }
        if (numbers.size() == 3)
            pairs.emplace_back(numbers[0] * 3600 + numbers[1] * 60 + numbers[2], it.value());
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    SpeakerFile out = file;
    out.fixes.clear();
    if (paragraphs.empty())
        return out;
    for (const auto& [time, speaker] : pairs) {
        const TranscriptParagraph* target = nullptr;
        for (const TranscriptParagraph& p : paragraphs)
            if (p.start <= time && time < p.end) {
                target = &p;
                break;
            }
        if (!target) {
            for (const TranscriptParagraph& p : paragraphs)
                if (!target || std::abs(p.start - time) < std::abs(target->start - time))
                    target = &p;
        }
        const QString key = Transcript::stamp(target->start);
        if (!out.fixes.contains(key))
            out.fixes.insert(key, speaker);
    }
    return out;
}

}  // namespace Speakers
