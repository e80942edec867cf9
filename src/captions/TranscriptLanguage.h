#pragma once

#include <QString>

#include <array>
#include <optional>

// Which text a view or export shows; stored by its raw text.
enum class TranscriptLanguage { original, translated, both };

namespace TranscriptLanguages {

inline constexpr std::array<TranscriptLanguage, 3> all = {TranscriptLanguage::original, TranscriptLanguage::translated,
                                                          TranscriptLanguage::both};
QString rawValue(TranscriptLanguage language);
// None for any text but the three raw texts (case counts).
std::optional<TranscriptLanguage> from(const QString& raw);

}  // namespace TranscriptLanguages
