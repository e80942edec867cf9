/*
 * Converts between pointer positions on a strip and times in a recording, and picks the mark or
 * transcript text belonging to a place. nearest builds on fraction and said on preview; nothing is
 * stored between calls.
 */
#include "ui/player/Scrub.h"

#include "base/Graphemes.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Scrub {

double time(double x, double width, double duration)
{
    // Negated comparisons also reject NaN, which width <= 0 would let through.
    if (!(width > 0) || !std::isfinite(duration) || !(duration > 0) || !std::isfinite(x))
        return 0;
    // x 150 on a strip 200 wide with a duration of 60 gives 45; x 230 gives 60.
    return duration * std::clamp(x / width, 0.0, 1.0);
}

double fraction(double time, double duration)
{
    if (!std::isfinite(duration) || !(duration > 0) || !std::isfinite(time))
        return 0;
    return std::clamp(time / duration, 0.0, 1.0);
}

std::optional<double> nearest(const std::vector<double>& times, double x, double width, double duration, double within)
{
    if (!(width > 0) || !(duration > 0))
        return std::nullopt;
    std::optional<double> best;
    double bestDistance = 0;
    for (const double t : times) {
        const double distance = std::abs(width * fraction(t, duration) - x);
        // The strict < keeps the entry met first on a tie.
        if (distance <= within && (!best || distance < bestDistance)) {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<QString> said(const std::vector<TranscriptSegment>& segments, double t, int limit)
{
    // Needs segments sorted by start: the first one found from the back decides, even if an
    // earlier one runs longer.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->start > t)
            continue;
        if (t - it->end >= saidReach)
            return std::nullopt;
        QString text = preview(it->text, limit);
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

QString preview(const QString& text, int limit)
{
    const QString trimmed = Transcript::trimmedWhiteSpaceAndLineBreaks(text);
    if (Graphemes::count(trimmed) <= limit)
        return trimmed;
    // The ellipsis comes on top of limit, so the result can be limit + 1 characters long.
    return Transcript::trimmedWhiteSpace(Graphemes::prefix(trimmed, limit)) + u"…"_s;
}

}  // namespace Scrub
