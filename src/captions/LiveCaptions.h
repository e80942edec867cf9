#pragma once

#include "library/TranscriptSegment.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// One line the caption view draws.
struct CaptionLine {
    int id = -1;  // the segment's index; -1 for the live line
    QString original;
    std::optional<QString> translation;
    bool live = false;
    bool operator==(const CaptionLine&) const = default;
};

// The recorder's segments and volatile text as the few lines shown.
namespace LiveCaptions {

// The last `count` segments with text, oldest first, then the live line.
std::vector<CaptionLine> lines(const std::vector<TranscriptSegment>& segments, const QString& volatileText,
                               const QMap<int, QString>& translations, bool showTranslation, int count);
// Indices among the last `count` segments with text, no translation and none under way.
std::vector<int> untranslated(const std::vector<TranscriptSegment>& segments, const QSet<int>& translated,
                              const QSet<int>& busy, int count);

}  // namespace LiveCaptions
