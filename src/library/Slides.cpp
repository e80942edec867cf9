#include "library/Slides.h"

#include "library/TranscriptSegment.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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

bool isSameText(const QString& a, const QString& b)
{
    const Pairs pa = pairs(a);
    const Pairs pb = pairs(b);
    // A profile's total is its scalar count less one: 12 scalars give 11 pairs.
    return pa.total >= 11 && pb.total >= 11 && similarity(pa, pb) >= 0.9;
}

QString fileName(int index, double time)
{
    const qint64 whole = time > 0 ? qint64(std::floor(time)) : 0;
    return QString::asprintf("%04d_%02lld-%02lld-%02lld.jpg", index, whole / 3600, (whole / 60) % 60, whole % 60);
}

bool isFileName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4,}_[0-9]{2,}-[0-5][0-9]-[0-5][0-9]\\.jpg$"));
    return form.match(name).hasMatch();
}

}  // namespace Slides
