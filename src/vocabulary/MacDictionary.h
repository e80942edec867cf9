#pragma once

#include <QString>

// Whether a spelling is an ordinary word of the system's dictionaries: Hunspell's
// dictionaries installed under /usr/share/hunspell. A text in a script that no
// installed dictionary covers is not judged (false).
namespace MacDictionary {

// True when the whole text, first character to last, is one word that a dictionary accepts.
bool isDictionaryWord(const QString& text);

}  // namespace MacDictionary
