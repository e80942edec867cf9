#pragma once

#include <QString>

#include <optional>

// The English prompt set, used for every writing language but Simplified and
// Traditional Chinese; its prompts end by asking for the target language.
namespace EnglishPrompts {

// The English instruction of a built-in template id; nothing for any other id.
std::optional<QString> instruction(const QString& templateID);

const QString& rules();
const QString& speakerLabels();  // line 3 of the system prompt
const QString& attribution();    // lines 5 and 6
const QString& slideNote();      // line 7
QString systemPrompt(const QString& languageInstruction);
// The head of one part's notes prompt ("{i} of {n} … ({range})"), ending with two line feeds.
QString partIntro(int part, int parts, const QString& range);
QString mergeIntro(int parts);  // one line, no line feed

}  // namespace EnglishPrompts
