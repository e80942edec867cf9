#pragma once

#include "summary/OutputLanguage.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

// The language the language model writes in: 33 languages, named by their codes.
enum class WriteLanguage {
    zh, zhHant, en, es, fr, de, it, pt, ja, ko, ar, ca, cs, da, el, fi, he,
    hi, hr, hu, ms, nb, nl, pl, ro, ru, sk, sv, th, tr, uk, vi, indonesian,
};

// What a language recogniser made of a text: the language (none when it could
// not tell), how sure it is (0 to 1) and how many letters it looked at.
struct LanguageDetection {
    std::optional<WriteLanguage> language;
    double confidence = 0;
    int letters = 0;
};
using LanguageDetector = std::function<LanguageDetection(const QString& text)>;

namespace WriteLanguages {

inline constexpr int count = 33;
const std::array<WriteLanguage, count>& allCases();

QString code(WriteLanguage language);         // "zh", "zh-Hant", "en", …, "id"
QString englishName(WriteLanguage language);  // as prompts name it
QString nativeName(WriteLanguage language);   // as pickers show it
bool isNonChinese(WriteLanguage language);
inline bool isChinese(WriteLanguage language) { return !isNonChinese(language); }

// Exact match of a stored code; nothing for any other text.
std::optional<WriteLanguage> fromCode(const QString& code);
// A stored code of a report: its language, Simplified Chinese when absent or unknown.
WriteLanguage fromStoredCode(const std::optional<QString>& code);
// The language of a speech locale: zh-TW, zh-HK, yue-HK and zh-Hant… are Traditional
// Chinese, other zh and yue Simplified; else the language part's code, else English.
WriteLanguage fromLocale(const QString& locale);
// Two different languages that count as one: Indonesian and Malay, Danish and
// Norwegian Bokmål, Czech and Slovak, Spanish and Catalan, Russian and Ukrainian.
bool sameFamily(WriteLanguage a, WriteLanguage b);

// The language a fixed output choice names; nothing for auto.
std::optional<WriteLanguage> fixedLanguage(OutputLanguage choice);

}  // namespace WriteLanguages
