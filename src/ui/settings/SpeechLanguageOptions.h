#pragma once

#include "ui/settings/OptionList.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The entries of every speech language picker, each valued by its language id:
// the languages with a model on this machine first, then, under a note, those
// without one, and the ones served only by dictation (whose text has no
// punctuation) under their own note. Until the machine has been looked at
// (`installed` none) the two lists stand in their own order.
namespace SpeechLanguageOptions {

std::vector<OptionList::Entry> entries(const std::optional<QSet<QString>>& installed);
QString withoutModelNote();

}  // namespace SpeechLanguageOptions
