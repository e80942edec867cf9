#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// The fixed prompt texts, each kept word for word as a UTF-8 resource file
// under :/prompts. Placeholders are written "{name}".
namespace PromptText {

// The text of :/prompts/<name>; all of them are read on the first call and the
// reference stays valid for the whole run. A missing resource is a build fault
// and stops the program.
const QString& text(const QString& name);

// One pass over `pattern`: every "{key}" with a value is replaced by it; what a
// value brings in is never looked at again.
QString fill(const QString& pattern, std::initializer_list<std::pair<QString, QString>> values);

}  // namespace PromptText
