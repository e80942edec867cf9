#pragma once

#include "library/TranscriptParagraph.h"
#include "summary/OutputLanguage.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class LanguageRecognizer;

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

// "zh-CN", "zh-TW", else the code: the language attribute of a generated page.
QString htmlLang(WriteLanguage language);
// Opening and closing quotation marks; nothing for Chinese and Japanese, which keep 「」.
std::optional<std::pair<QString, QString>> quoteMarks(WriteLanguage language);
// 「」 and 『』 as the language's own quotation marks, when the text has 「 or 」.
QString localizeQuotes(const QString& text, WriteLanguage language);
// The language as the recogniser names it: "zh-Hans", "zh-Hant", else the code.
QString recognizerLanguage(WriteLanguage language);

// The language of a text: lines with slide text left out, the first 6000
// characters, the recogniser held to the 33 languages. Nothing without letters.
LanguageDetection detect(const QString& text);
LanguageDetection detect(const QString& text, const LanguageRecognizer& recognizer);
LanguageDetector detector();  // detect() with the shared recogniser

}  // namespace WriteLanguages

namespace OutputLanguages {

QString label(OutputLanguage choice);  // "跟随录音语言" for auto, else the language's own name

// The writing language for a recording: a fixed choice as it is; auto follows the
// speech locale unless at least 300 letters of the sample read, with a confidence
// of 0.9 or more, as another language that is neither Chinese beside Chinese nor
// of the locale's family. Without a locale, the detected language, else English in
// the English interface and Simplified Chinese otherwise. The sample is asked for
// only when detection is needed; no detector means WriteLanguages::detect.
WriteLanguage writeLanguage(OutputLanguage choice, const QString& locale, const std::function<QString()>& sample,
                            const LanguageDetector& detect = {});
// The same with the paragraphs' texts joined by line feeds as the sample.
WriteLanguage writeLanguage(OutputLanguage choice, const QString& locale,
                            const std::vector<TranscriptParagraph>& paragraphs, const LanguageDetector& detect = {});

}  // namespace OutputLanguages
