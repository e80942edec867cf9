#pragma once

#include "library/AskEntry.h"
#include "summary/WriteLanguage.h"

#include <QString>
#include <QStringList>

#include <vector>

// The texts the answer run sends when it answers a question about one recording
// or a series: Chinese for Chinese answers, English for every other language,
// which is named only in the closing language rule. Kept word for word as
// resource files under :/prompts ("ask-*.txt"). Pure functions.
namespace Ask {

inline constexpr int followUpCount = 3;

QString systemPrompt(WriteLanguage language);
QString prompt(const QString& question, const QString& material, const std::vector<AskEntry>& earlier, bool english);
QString extractPrompt(const QString& question, const QString& part, int index, int count, bool english);
// Results that say nothing ("", "无", "none", with or without a closing full stop) are left out.
QString notesPrompt(const QString& question, const QStringList& notes, const std::vector<AskEntry>& earlier,
                    bool english);
// The last three entries; empty without any.
QString earlierBlock(const std::vector<AskEntry>& earlier, bool english);
// Markdown links into recordings ("kest-open:", "orlatch:") as their bare labels, so
// that an earlier answer quoted in a prompt brings no link target the model could copy.
QString withoutLinks(const QString& answer);

}  // namespace Ask
