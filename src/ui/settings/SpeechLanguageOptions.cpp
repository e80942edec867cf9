/*
 * Converts the picker order into option rows: an entry with an empty id is a note, so it gets its
 * text but no value, while the others pair a label with their language id.
 */
#include "ui/settings/SpeechLanguageOptions.h"

#include "speech/SpeechLanguages.h"

namespace SpeechLanguageOptions {

QString withoutModelNote() { return SpeechLanguages::withoutModelNote(); }

std::vector<OptionList::Entry> entries(const std::optional<QSet<QString>>& installed)
{
    std::vector<OptionList::Entry> out;
    for (const SpeechLanguages::PickerEntry& entry : SpeechLanguages::pickerOrder(installed)) {
        if (entry.id.isEmpty())
            out.push_back({entry.note, {}, true});
        else
            out.push_back({SpeechLanguages::label(entry.id), entry.id});
    }
    return out;
}

}  // namespace SpeechLanguageOptions
