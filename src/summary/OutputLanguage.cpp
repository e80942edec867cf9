/*
 * Maps each output language to a fixed text and back. Reading goes through rawValue, so the switch
 * there is the only table to keep up to date.
 */
#include "summary/OutputLanguage.h"

using namespace Qt::StringLiterals;

namespace OutputLanguages {

// Changing one of these texts makes values stored under the old one unknown, and from() then
// answers with the fallback.
QString rawValue(OutputLanguage language)
{
    switch (language) {
    case OutputLanguage::automatic: return u"auto"_s;
    case OutputLanguage::english: return u"english"_s;
    case OutputLanguage::spanish: return u"spanish"_s;
    case OutputLanguage::french: return u"french"_s;
    case OutputLanguage::german: return u"german"_s;
    case OutputLanguage::italian: return u"italian"_s;
    case OutputLanguage::portuguese: return u"portuguese"_s;
    case OutputLanguage::japanese: return u"japanese"_s;
    case OutputLanguage::korean: return u"korean"_s;
    case OutputLanguage::chinese: return u"chinese"_s;
    case OutputLanguage::chineseTraditional: return u"chineseTraditional"_s;
    }
    return {};
}

std::optional<OutputLanguage> fromRawValue(const QString& raw)
{
    // The match is exact, including case. A language left out of allCases could be written but not
    // read back.
    for (const OutputLanguage language : allCases)
        if (rawValue(language) == raw)
            return language;
    return std::nullopt;
}

OutputLanguage from(const std::optional<QString>& raw, OutputLanguage fallback)
{
    if (!raw)
        return fallback;
    return fromRawValue(*raw).value_or(fallback);
}

}  // namespace OutputLanguages
