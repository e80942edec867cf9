/*
 * Picks the caption lines to draw and the segments still to be translated. Both functions look at
 * the tail of the same list and use the segment's index as its identity, which links lines to
 * translations.
 */
#include "captions/LiveCaptions.h"

#include <algorithm>

namespace LiveCaptions {

std::vector<CaptionLine> lines(const std::vector<TranscriptSegment>& segments, const QString& volatileText,
                               const QMap<int, QString>& translations, bool showTranslation, int count)
{
    std::vector<CaptionLine> out;
    const int n = int(segments.size());
    // With 5 segments and a count of 2, i takes 3 and 4. A blank segment is skipped and no older
    // one takes its place.
    for (int i = std::max(0, n - count); i < n; ++i) {
        const QString text = segments[size_t(i)].text.trimmed();
        if (text.isEmpty())
            continue;
        CaptionLine line{i, text, std::nullopt, false};
        if (showTranslation && translations.contains(i))
            line.translation = translations.value(i);
        out.push_back(line);
    }
    if (const QString live = volatileText.trimmed(); !live.isEmpty())
        out.push_back(CaptionLine{-1, live, std::nullopt, true});
    return out;
}

std::vector<int> untranslated(const std::vector<TranscriptSegment>& segments, const QSet<int>& translated,
                              const QSet<int>& busy, int count)
{
    std::vector<int> out;
    const int n = int(segments.size());
    // Blank segments are left out, as they would never gain a translation worth showing.
    for (int i = std::max(0, n - count); i < n; ++i)
        if (!translated.contains(i) && !busy.contains(i) && !segments[size_t(i)].text.trimmed().isEmpty())
            out.push_back(i);
    return out;
}

}  // namespace LiveCaptions
