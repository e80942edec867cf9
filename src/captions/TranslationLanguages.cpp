/*
 * Maps recording locales and system languages to the codes used for translation, compares them,
 * picks a default target and finds display names. source() reduces a locale to a code, and
 * defaultTarget() uses sameLanguage() so that source and target differ. Chinese is handled apart
 * throughout, because its two scripts count as separate languages.
 */
#include "captions/TranslationLanguages.h"

#include "core/L10n.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace {

QStringList subtags(const QString& identifier) { return identifier.split(u'-', Qt::SkipEmptyParts); }

bool isLetters(const QString& s)
{
    // Accepts ASCII letters only; an empty string passes, so the caller checks the length itself.
    for (QChar c : s)
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    return true;
}

}  // namespace

namespace TranslationLanguages {

const QStringList& targets()
{
    static const QStringList list = {u"en"_s, u"zh-Hans"_s, u"zh-Hant"_s, u"ja"_s, u"ko"_s, u"es"_s, u"fr"_s,
                                     u"de"_s, u"pt-BR"_s,   u"it"_s,      u"ru"_s, u"ar"_s, u"hi"_s, u"id"_s,
                                     u"th"_s, u"vi"_s,      u"tr"_s,      u"nl"_s, u"pl"_s, u"uk"_s};
    return list;
}

QString source(const QString& locale)
{
    QString normal = locale;
    normal.replace(u'_', u'-');
    const QStringList parts = normal.split(u'-', Qt::SkipEmptyParts);
    // A locale that does not start with two or three letters is returned unchanged.
    const bool hasCode = !parts.isEmpty() && parts[0].size() >= 2 && parts[0].size() <= 3 && isLetters(parts[0]);
    if (!hasCode)
        return locale;
    const QString code = parts[0].toLower();
    if (code != u"zh"_s)
        return code;
    // The region is tested before the script: "zh_TW" becomes "zh-Hant", while "zh_CN" falls
    // through to "zh-Hans".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString region = parts[i].toUpper();
        if (parts[i].size() == 2 && (region == u"TW"_s || region == u"HK"_s || region == u"MO"_s))
            return u"zh-Hant"_s;
    }
    return locale.contains(u"Hant"_s) ? u"zh-Hant"_s : u"zh-Hans"_s;
}

bool sameLanguage(const QString& a, const QString& b)
{
    // Chinese codes must match in full, so "zh-Hans" and "zh-Hant" differ; elsewhere the first
    // part decides, and "pt-BR" equals "pt".
    if (a.startsWith(u"zh"_s) && b.startsWith(u"zh"_s))
        return a == b;
    const QStringList pa = subtags(a);
    const QStringList pb = subtags(b);
    if (pa.isEmpty() || pb.isEmpty())
        return pa.isEmpty() && pb.isEmpty();
    return pa[0] == pb[0];
}

QString preferredLanguage(const QStringList& uiLanguages)
{
    // "C" and "POSIX" (LANG=C) name no language.
    for (const QString& language : uiLanguages)
        if (language != u"C"_s && language != u"POSIX"_s && !language.isEmpty())
            return language;
    return u"en"_s;
}

QString preferredLanguage() { return preferredLanguage(QLocale::system().uiLanguages()); }

QString defaultTarget(const QString& source, const QString& preferred)
{
    QString result;
    if (preferred.startsWith(u"zh"_s)) {
        const bool traditional =
            preferred.contains(u"Hant"_s) || preferred.endsWith(u"TW"_s) || preferred.endsWith(u"HK"_s);
        result = traditional ? u"zh-Hant"_s : u"zh-Hans"_s;
    } else {
        const QStringList parts = subtags(preferred);
        result = parts.isEmpty() ? u"en"_s : parts[0];
    }
    // The target must not equal the source: "en" preferred for an "en" source gives "zh-Hans", and
    // "de" for a "de" source gives "en".
    if (sameLanguage(result, source))
        return sameLanguage(source, u"en"_s) ? u"zh-Hans"_s : u"en"_s;
    return result;
}

QString currentLocale() { return L10n::isEnglish() ? u"en_US"_s : u"zh_CN"_s; }

QString displayName(const QString& identifier, const QString& locale)
{
    QString icuId = identifier;
    icuId.replace(u'-', u'_');
    const icu::Locale language(icuId.toUtf8().constData());
    const icu::Locale in(QString(locale).replace(u'-', u'_').toUtf8().constData());
    icu::UnicodeString name;
    language.getDisplayName(in, name);
    // Both string types hold UTF-16, so the units are copied directly. The length is passed
    // because the ICU buffer need not end in a null.
    const QString text = QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
    // ICU echoes an identifier it has no name for; a bare code then reads as itself.
    if (text.isEmpty() || text.compare(icuId, Qt::CaseInsensitive) == 0)
        return identifier;
    return text;
}

}  // namespace TranslationLanguages
