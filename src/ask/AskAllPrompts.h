#pragma once

#include "ask/AskAllRecords.h"
#include "summary/WriteLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The prompts of a question over all recordings: the understanding of the
// question and the two answer modes (transcript excerpts, summaries), where the
// recording at position n of the answer's sources is R<n>. Pure functions.
namespace AskAll {

inline constexpr int followUpCount = 3;

QString dayText(const QDateTime& date);  // "yyyy-MM-dd", local time
std::optional<QDate> parseDay(const QString& text);

QString understandingPrompt(const QString& question, const std::vector<AskEntry>& earlier, const QDateTime& today,
                            const QStringList& series);
// Never fails: whatever the reply lacks or gets wrong keeps its default.
AskUnderstanding parseUnderstanding(const QString& reply, const QString& question, const QStringList& series);

QString answerSystemPrompt(WriteLanguage language);
QString excerptPrompt(const QString& question, const QString& excerpts, const std::vector<AskEntry>& earlier,
                      WriteLanguage language);
QString overviewPrompt(const QString& question, const std::vector<std::pair<QString, QString>>& summaries,
                       const std::vector<AskEntry>& earlier, WriteLanguage language);
QString earlierText(const std::vector<AskEntry>& earlier, bool english);
QString languageNote(WriteLanguage language, bool overview);
QString header(int number, const AskSource& source, bool english);

}  // namespace AskAll
