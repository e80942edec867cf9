#include "aitools/SlideLines.h"

#include "base/TextTrim.h"
#include "library/Slides.h"

#include <QRegularExpression>

#include <algorithm>
#include <deque>

namespace Slides {

namespace {

// The Dice coefficient over adjacent-pair counts.
double dice(const Pairs& a, const Pairs& b)
{
    if (a.total <= 0 || b.total <= 0)
        return 0;
    const Pairs& fewer = a.counts.size() <= b.counts.size() ? a : b;
    const Pairs& other = &fewer == &a ? b : a;
    int shared = 0;
    for (const auto& [key, count] : fewer.counts) {
        const auto it = other.counts.find(key);
        if (it != other.counts.end())
            shared += std::min(count, it->second);
    }
    return 2.0 * shared / (a.total + b.total);
}

QStringList lines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    QStringList out;
    for (const QString& line : text.split(breaks)) {
        const QString trimmed = trimSpacesAndTabs(line);
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

}  // namespace

std::vector<std::pair<double, QStringList>> freshLines(const std::vector<Slide>& slides)
{
    std::vector<std::pair<double, QStringList>> out;
    std::deque<std::vector<Pairs>> recent;  // the line profiles of the last three slides
    for (const Slide& slide : slides) {
        const QStringList all = lines(slide.text);
        std::vector<Pairs> profiles;
        profiles.reserve(size_t(all.size()));
        QStringList fresh;
        for (const QString& line : all) {
            Pairs profile = pairs(line);
            const bool repeat = std::any_of(recent.begin(), recent.end(), [&](const std::vector<Pairs>& slideProfiles) {
                return std::any_of(slideProfiles.begin(), slideProfiles.end(),
                                   [&](const Pairs& p) { return dice(profile, p) >= 0.7; });
            });
            if (!repeat)
                fresh.append(line);
            profiles.push_back(std::move(profile));
        }
        if (!fresh.isEmpty())
            out.emplace_back(slide.time, fresh);
        recent.push_back(std::move(profiles));
        if (recent.size() > 3)
            recent.pop_front();
    }
    return out;
}

}  // namespace Slides
