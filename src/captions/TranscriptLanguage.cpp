/*
 * Converts the language choice to its stored text and back; from() compares against rawValue(), so
 * both directions share the same texts.
 */
#include "captions/TranscriptLanguage.h"

using namespace Qt::StringLiterals;

namespace TranscriptLanguages {

QString rawValue(TranscriptLanguage language)
{
    switch (language) {
    case TranscriptLanguage::original: return u"original"_s;
    case TranscriptLanguage::translated: return u"translated"_s;
    case TranscriptLanguage::both: return u"both"_s;
    }
    // Reached only by a value outside the enumerators.
    return u"both"_s;
}

std::optional<TranscriptLanguage> from(const QString& raw)
{
    for (TranscriptLanguage language : all)
        if (rawValue(language) == raw)
            return language;
    return std::nullopt;
}

}  // namespace TranscriptLanguages
