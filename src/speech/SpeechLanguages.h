#pragma once

#include "summary/WriteLanguage.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Which languages the app offers for transcription, how they are named, the
// default choice, and a better choice when a transcript reads as another
// language. Pure functions of their arguments and the interface language.
namespace SpeechLanguages {

// Languages with a full transcriber, then languages served by dictation (no punctuation).
const QStringList& transcriberLocales();  // 30 ids
const QStringList& dictationLocales();    // 24 ids
const QStringList& all();                 // both, in that order

QString unpunctuatedNote();  // shown beside the dictation languages

bool isDictation(const QString& locale);  // "_" read as "-", then an exact match

// The name of a locale in the interface language; the id itself when it has none.
QString displayName(const QString& locale);
inline QString label(const QString& locale) { return displayName(locale); }
// The record setup's compact label: "English (GB)" in the English interface.
QString shortLabel(const QString& locale, bool english);
// The language alone, without its region.
QString languageName(const QString& locale, bool english);
bool isEnglishUI();

// The speech language for a preferred language identifier (zh-Hans-CN, en_GB, pt)
// and the current region code.
QString defaultLocale(const QString& language, const std::optional<QString>& region);

// A speech language to transcribe in again when the transcript (or, for a short
// one, the title) reads as a language other than `current`'s; none otherwise.
std::optional<QString> suggestedLocale(const QString& current, const QString& text,
                                       const std::optional<QString>& region,
                                       const std::optional<QString>& fallbackText,
                                       const LanguageDetector& detect);

// The reserved languages not kept, the one used longest ago first; a language
// never used counts as used at 0, and equal times go in id order.
QStringList releaseOrder(const QStringList& reserved, const QHash<QString, double>& lastUsed,
                         const QSet<QString>& keep);

}  // namespace SpeechLanguages
