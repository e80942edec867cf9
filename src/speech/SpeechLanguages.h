#pragma once

#include "summary/WriteLanguage.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Which languages the app offers for transcription, how they are named, the
// default choice, and a better choice when a transcript reads as another
// language. Pure functions of their arguments and the interface language.
namespace SpeechLanguages {

// Languages with a full transcriber, then languages served by dictation (no punctuation).
const QStringList& transcriberLocales();  // 30 ids
const QStringList& dictationLocales();    // 24 ids
const QStringList& all();                 // both, in that order

QString unpunctuatedNote();  // shown beside the dictation languages
QString withoutModelNote();  // above the languages this machine has no model for

// The languages as every picker lists them: those with a model on this machine first,
// then, under withoutModelNote(), the others, and the dictation ones without a model
// under unpunctuatedNote(). An entry with a note has no id. Until the machine has been
// looked at (`installed` none) the two lists stand in their own order.
struct PickerEntry {
    QString id;
    QString note;
};
std::vector<PickerEntry> pickerOrder(const std::optional<QSet<QString>>& installed);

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
