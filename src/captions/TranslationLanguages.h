#pragma once

#include <QString>
#include <QStringList>

// The languages the app translates between, as plain language identifiers
// ("en", "zh-Hans", "pt-BR"), and the rules that name a recording's language.
namespace TranslationLanguages {

// The 20 targets a transcript or live caption can be translated into, in menu order.
const QStringList& targets();
// A speech locale's language: a bare code, or "zh-Hans" / "zh-Hant" for Chinese.
QString source(const QString& locale);
// Chinese scripts differ only by exact text; others compare their first subtag.
bool sameLanguage(const QString& a, const QString& b);
// The user's first preferred language that names one ("C" and "POSIX" do not), else "en".
QString preferredLanguage();
QString preferredLanguage(const QStringList& uiLanguages);
// Never the same language as the source.
QString defaultTarget(const QString& source, const QString& preferred);
// The interface's locale name ("zh_CN", "en_US").
QString currentLocale();
// The language's name in that locale, or the identifier itself when there is none.
QString displayName(const QString& identifier, const QString& locale = currentLocale());

}  // namespace TranslationLanguages
