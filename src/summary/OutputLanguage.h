#pragma once

#include <QString>

#include <array>
#include <optional>

// The language summaries, reports and answers are written in; auto follows the recording.
enum class OutputLanguage {
    automatic,  // raw value "auto"
    english,
    spanish,
    french,
    german,
    italian,
    portuguese,
    japanese,
    korean,
    chinese,
    chineseTraditional,
};

namespace OutputLanguages {

inline constexpr std::array<OutputLanguage, 11> allCases = {
    OutputLanguage::automatic, OutputLanguage::english,  OutputLanguage::spanish,
    OutputLanguage::french,    OutputLanguage::german,   OutputLanguage::italian,
    OutputLanguage::portuguese, OutputLanguage::japanese, OutputLanguage::korean,
    OutputLanguage::chinese,   OutputLanguage::chineseTraditional,
};

QString rawValue(OutputLanguage language);
std::optional<OutputLanguage> fromRawValue(const QString& raw);
// An optional stored text: its case, or the fallback when it is absent or unknown.
OutputLanguage from(const std::optional<QString>& raw, OutputLanguage fallback);

}  // namespace OutputLanguages
