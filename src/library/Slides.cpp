#include "library/Slides.h"

#include "library/TranscriptSegment.h"

#include <algorithm>

namespace Slides {

Pairs pairs(const QString& text)
{
    std::u32string scalars;
    scalars.reserve(size_t(text.size()));
    for (const char32_t c : text.toUcs4()) {
        if (!Transcript::isWhiteSpaceOrLineBreak(c))
            scalars.push_back(c);
    }
    Pairs out;
    if (scalars.size() == 1) {
        out.counts[scalars] = 1;
        out.total = 1;
        return out;
    }
    for (size_t i = 1; i < scalars.size(); ++i) {
        ++out.counts[scalars.substr(i - 1, 2)];
        ++out.total;
    }
    return out;
}

double similarity(const Pairs& a, const Pairs& b)
{
    const double sum = double(a.total) + double(b.total);
    if (a.total == 0 || b.total == 0 || 2.0 * std::min(a.total, b.total) / sum < 0.7)
        return 0;
    const Pairs& small = a.counts.size() <= b.counts.size() ? a : b;
    const Pairs& large = &small == &a ? b : a;
    double shared = 0;
    for (const auto& [pair, count] : small.counts)
        if (const auto it = large.counts.find(pair); it != large.counts.end())
            shared += std::min(count, it->second);
    return 2.0 * shared / sum;
}

}  // namespace Slides
