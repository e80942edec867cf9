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

void rename(const QString& id, const QString& name, SpeakerFile& file)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        file.names.remove(id);
    else
        file.names.insert(id, trimmed);
}

void merge(const QString& id, const QString& target, SpeakerFile& file)
{
    const QString from = resolveMerged(id, file), to = resolveMerged(target, file);
    if (from != to)
        file.merged.insert(from, to);
}

QString assignParagraph(double start, const std::optional<QString>& speaker, SpeakerFile& file)
{
    QString id;
    if (speaker) {
        id = *speaker;
    } else {
        QSet<QString> used(file.extra.begin(), file.extra.end());
        for (const SpeakerTurn& t : file.turns)
            used.insert(t.speaker);
        for (int n = 1;; ++n) {
            id = u"P"_s + QString::number(n);
            if (!used.contains(id))
                break;
        }
        file.extra.append(id);
    }
    file.fixes.insert(Transcript::stamp(start), id);
    return id;
}

std::optional<QString> micSpeaker(const std::vector<SpeakerTurn>& turns, const std::vector<VoiceLevel>& levels)
{
    if (levels.size() < 2 || turns.empty())
        return std::nullopt;
    std::vector<VoiceLevel> samples = levels;
    std::stable_sort(samples.begin(), samples.end(),
                     [](const VoiceLevel& a, const VoiceLevel& b) { return a.time < b.time; });
    std::vector<SpeakerTurn> sorted = turns;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SpeakerTurn& a, const SpeakerTurn& b) { return a.start < b.start; });
    const auto intervalEnd = [&](std::size_t i) {
        return i + 1 < samples.size() ? samples[i + 1].time : samples[i].time + 0.1;
    };
    QHash<QString, double> total, mic;
    std::size_t cursor = 0;
    for (const SpeakerTurn& t : sorted) {
        total[t.speaker] += t.end - t.start;
        // Back to the interval holding this turn's start (turns may overlap).
        while (cursor > 0 && samples[cursor].time > t.start)
            --cursor;
        while (cursor + 1 < samples.size() && intervalEnd(cursor) <= t.start)
            ++cursor;
        for (std::size_t i = cursor; i < samples.size() && samples[i].time < t.end; ++i) {
            const double overlap = std::min(t.end, intervalEnd(i)) - std::max(t.start, samples[i].time);
            if (overlap > 0 && samples[i].mic > 0.005f && samples[i].mic > 2 * samples[i].system)
                mic[t.speaker] += overlap;
        }
    }
    QString candidate;
    double best = -1;
    QHash<QString, double> ratio;
    for (auto it = total.begin(); it != total.end(); ++it) {
        ratio[it.key()] = mic.value(it.key()) / std::max(it.value(), 0.001);
        if (ratio[it.key()] > best || (ratio[it.key()] == best && it.key() < candidate)) {
            best = ratio[it.key()];
            candidate = it.key();
        }
    }
    if (best < 0.5 || mic.value(candidate) < 10)
        return std::nullopt;
    for (auto it = ratio.begin(); it != ratio.end(); ++it)
        if (it.key() != candidate && it.value() >= 0.35)
            return std::nullopt;
    return candidate;
}

std::vector<MergeSuggestion> mergeSuggestions(const SpeakerFile& file)
{
    struct Talk {
        double total = 0;
        int turns = 0;
    };
    std::map<QString, Talk> talk;  // ascending id
    double sum = 0;
    for (const SpeakerTurn& turn : file.turns) {
        Talk& t = talk[resolveMerged(turn.speaker, file)];
        t.total += turn.end - turn.start;
        ++t.turns;
        sum += turn.end - turn.start;
    }
    if (!(sum > 0))
        return {};
    auto main = talk.begin();
    for (auto it = talk.begin(); it != talk.end(); ++it)
        if (it->second.total > main->second.total)
            main = it;
    if (main->second.total / sum < 0.85)
        return {};
    std::vector<MergeSuggestion> out;
    for (const auto& [id, t] : talk) {
        if (id == main->first || file.kept.contains(id) || t.turns == 0)
            continue;
        if (t.total / sum < 0.03 && t.total / t.turns < 3)
            out.push_back({id, main->first});
    }
    return out;
}

}  // namespace Speakers
