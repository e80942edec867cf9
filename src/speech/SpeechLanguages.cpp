/*
 * Holds the lists of languages that can be transcribed and answers questions about them: what to
 * call them, how to order them in a picker, which one suits a user or a text, and which
 * reservation to give up first. Names come from a few fixed translations, then from ICU through a
 * cache, and at last from the id itself. The two locale lists are the base for the rest: their
 * order is the picker's order, and defaultLocale() checks its region matches against them.
 * suggestedLocale() builds on defaultLocale() and discards its English fallback.
 */
#include "speech/SpeechLanguages.h"

#include "core/L10n.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

#include <unicode/uloc.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SpeechLanguages {

namespace {

// Empty for a language without a fixed name, which sends displayName() on to ICU.
QString fixedName(const QString& locale)
{
    if (locale == u"zh-CN"_s)
        return QCoreApplication::translate("SpeechLanguages", "普通话（简体）");
    if (locale == u"zh-TW"_s)
        return QCoreApplication::translate("SpeechLanguages", "国语（繁体）");
    if (locale == u"zh-HK"_s)
        return QCoreApplication::translate("SpeechLanguages", "粤语（香港）");
    if (locale == u"yue-CN"_s)
        return QCoreApplication::translate("SpeechLanguages", "粤语（中国大陆）");
    return {};
}

// ICU's naming calls take its own id form, with an underscore as in "en_US", so the language tag
// is converted first. A tag that ICU cannot convert gives an empty id, which askICU() treats as no
// name.
QByteArray icuLocale(const QString& bcp47)
{
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(bcp47.toUtf8().constData(), id, sizeof id, nullptr, &status);
    return U_SUCCESS(status) ? QByteArray(id) : QByteArray();
}

// ICU gives back the code itself when it knows no name for it.
std::optional<QString> askICU(const QString& bcp47, const char* namingLocale, bool languageOnly)
{
    const QByteArray id = icuLocale(bcp47);
    if (id.isEmpty())
        return std::nullopt;
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = languageOnly ? uloc_getDisplayLanguage(id.constData(), namingLocale, buffer, 256, &status)
                                        : uloc_getDisplayName(id.constData(), namingLocale, buffer, 256, &status);
    // The default warning means that ICU had no data of its own for the request, so the text is
    // not a real name. A name too long for the buffer counts as a failure here.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return std::nullopt;
    const QString name = QString::fromUtf16(buffer, length);
    // The echoed code can come in either form, so the result is compared with both the ICU id and
    // the language tag.
    if (name == QString::fromLatin1(id) || name.compare(bcp47, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return name;
}

// ICU's names are looked up once each: a page lists the same few dozen languages on every change.
std::optional<QString> icuName(const QString& bcp47, const char* namingLocale, bool languageOnly)
{
    static QMutex mutex;
    static QHash<QString, std::optional<QString>> names;
    // The naming language and the kind of name are part of the key, so "en" named in English and
    // in Chinese, or as a language and in full, are separate entries.
    const QString key = bcp47 + u'|' + QLatin1StringView(namingLocale) + (languageOnly ? u"|l"_s : u"|n"_s);
    // The lock is held through the ICU call as well, so two threads asking for the same name do
    // not both look it up. A failed lookup is stored too and not tried again.
    const QMutexLocker lock(&mutex);
    const auto known = names.constFind(key);
    if (known != names.constEnd())
        return *known;
    return *names.insert(key, askICU(bcp47, namingLocale, languageOnly));
}

const char* namingLocale(bool english) { return english ? "en" : "zh_Hans"; }

QStringList parts(const QString& locale) { return QString(locale).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts); }

}  // namespace

const QStringList& transcriberLocales()
{
    static const QStringList ids = {
        u"en-US"_s, u"en-GB"_s, u"en-AU"_s, u"en-CA"_s, u"en-IN"_s, u"en-IE"_s, u"en-NZ"_s, u"en-SG"_s,
        u"en-ZA"_s, u"es-ES"_s, u"es-MX"_s, u"es-US"_s, u"es-CL"_s, u"fr-FR"_s, u"fr-CA"_s, u"fr-BE"_s,
        u"fr-CH"_s, u"de-DE"_s, u"de-AT"_s, u"de-CH"_s, u"it-IT"_s, u"it-CH"_s, u"pt-BR"_s, u"pt-PT"_s,
        u"ja-JP"_s, u"ko-KR"_s, u"zh-CN"_s, u"zh-TW"_s, u"zh-HK"_s, u"yue-CN"_s,
    };
    return ids;
}

const QStringList& dictationLocales()
{
    static const QStringList ids = {
        u"ar-SA"_s, u"ca-ES"_s, u"hr-HR"_s, u"cs-CZ"_s, u"da-DK"_s, u"nl-NL"_s, u"nl-BE"_s, u"fi-FI"_s,
        u"el-GR"_s, u"he-IL"_s, u"hi-IN"_s, u"hu-HU"_s, u"id-ID"_s, u"ms-MY"_s, u"nb-NO"_s, u"pl-PL"_s,
        u"ro-RO"_s, u"ru-RU"_s, u"sk-SK"_s, u"sv-SE"_s, u"th-TH"_s, u"tr-TR"_s, u"uk-UA"_s, u"vi-VN"_s,
    };
    return ids;
}

const QStringList& all()
{
    static const QStringList ids = transcriberLocales() + dictationLocales();
    return ids;
}

QString unpunctuatedNote()
{
    return QCoreApplication::translate("SpeechLanguages", "以下语言转出的文字不带标点，AI 校对时补上");
}

QString withoutModelNote()
{
    return QCoreApplication::translate("SpeechLanguageOptions", "以下语言在这台电脑上还没有识别模型");
}

// Installed languages come first, from both lists in their fixed order; then the remaining
// transcriber languages, then the remaining dictation languages. A note is an entry with an empty
// id. When `installed` has no value, nothing counts as installed and the note about missing models
// is left out.
std::vector<PickerEntry> pickerOrder(const std::optional<QSet<QString>>& installed)
{
    std::vector<PickerEntry> out;
    const QSet<QString> have = installed.value_or(QSet<QString>());
    for (const QString& id : all())
        if (have.contains(id))
            out.push_back({id, {}});
    bool noted = !installed;  // the first note only once the machine was looked at
    for (const QString& id : transcriberLocales()) {
        if (have.contains(id))
            continue;
        if (!noted) {
            out.push_back({{}, withoutModelNote()});
            noted = true;
        }
        out.push_back({id, {}});
    }
    bool dictationNoted = false;
    for (const QString& id : dictationLocales()) {
        if (have.contains(id))
            continue;
        // The note is added just before the first dictation language left over, so it does not
        // appear when they are all installed.
        if (!dictationNoted) {
            out.push_back({{}, unpunctuatedNote()});
            dictationNoted = true;
        }
        out.push_back({id, {}});
    }
    return out;
}

// Accepts both "hi_IN" and "hi-IN", since the list holds the hyphenated form.
bool isDictation(const QString& locale) { return dictationLocales().contains(QString(locale).replace(u'_', u'-')); }

bool isEnglishUI() { return L10n::isEnglish(); }

QString displayName(const QString& locale)
{
    if (const QString fixed = fixedName(locale); !fixed.isEmpty())
        return fixed;
    const char* naming = namingLocale(isEnglishUI());
    std::optional<QString> name;
    // These two are named by language alone: "ja-JP" is looked up as "ja", so the name carries no
    // country.
    if (locale == u"ja-JP"_s || locale == u"ko-KR"_s)
        name = icuName(locale.left(2), naming, true);
    else
        name = icuName(locale, naming, false);
    return name.value_or(locale);
}

QString shortLabel(const QString& locale, bool english)
{
    // Chinese, Cantonese, Japanese and Korean keep their display name, as does everything when
    // `english` is false.
    if (!english || locale.startsWith(u"zh"_s) || locale.startsWith(u"yue"_s) || locale.startsWith(u"ja"_s)
        || locale.startsWith(u"ko"_s))
        return displayName(locale);
    const QStringList pieces = locale.split(u'-');
    // Only an id of exactly two parts is shortened: "en-GB" becomes "English (GB)".
    if (pieces.size() == 2 && !pieces[0].isEmpty() && !pieces[1].isEmpty())
        if (const auto name = icuName(pieces[0], "en", true))
            return *name + u" ("_s + pieces[1] + u')';
    return displayName(locale);
}

QString languageName(const QString& locale, bool english)
{
    if (locale.startsWith(u"zh"_s) || locale.startsWith(u"yue"_s))
        return displayName(locale);
    // Only the first part is named, so "en-GB" and "en-US" give the same result.
    const QStringList pieces = locale.split(u'-', Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        if (const auto name = icuName(pieces.first(), namingLocale(english), true))
            return *name;
    return displayName(locale);
}

// Maps a language tag and an optional region to a listed locale. The tag's own region is tried
// first, then `region`, then the language's default, then the first listed locale of that
// language, and finally "en-US".
QString defaultLocale(const QString& language, const std::optional<QString>& region)
{
    const QStringList p = parts(language);
    // An empty tag, or one of separators alone, has no parts.
    if (p.isEmpty() || p.first().toLower().isEmpty())
        return u"en-US"_s;
    // Other codes for languages that are listed under a different one: "no" is looked up as "nb"
    // and ends at "nb-NO".
    static const QHash<QString, QString> aliases = {
        {u"no"_s, u"nb"_s}, {u"nn"_s, u"nb"_s}, {u"iw"_s, u"he"_s}, {u"in"_s, u"id"_s}};
    QString lang = p.first().toLower();
    lang = aliases.value(lang, lang);
    std::optional<QString> ownRegion;
    for (qsizetype i = 1; i < p.size(); ++i) {
        // Two capitals mark a region, so a script such as "Hant" and the numeric area "419" are
        // passed over.
        if (p[i].size() == 2 && p[i] == p[i].toUpper()) {
            ownRegion = p[i];
            break;
        }
    }
    if (lang == u"zh"_s || lang == u"yue"_s) {
        if (lang == u"yue"_s)
            return u"zh-HK"_s;
        // The tag's own region wins over the caller's: "zh-TW" with region "HK" stays "zh-TW".
        const std::optional<QString> r = ownRegion ? ownRegion : region;
        if (r == u"HK"_s || r == u"MO"_s)
            return u"zh-HK"_s;
        // Hong Kong and Macau were handled above, so "zh-Hant-HK" does not end up as "zh-TW".
        if (p.contains(u"Hant"_s) || r == u"TW"_s)
            return u"zh-TW"_s;
        return u"zh-CN"_s;
    }
    if (ownRegion && all().contains(lang + u'-' + *ownRegion))
        return lang + u'-' + *ownRegion;
    if (region && all().contains(lang + u'-' + *region))
        return lang + u'-' + *region;
    // Reached only when no region matched: "es-419" with region "US" has already returned "es-US".
    if (lang == u"es"_s && p.contains(u"419"_s))
        return u"es-MX"_s;
    static const QHash<QString, QString> defaults = {
        {u"en"_s, u"en-US"_s}, {u"es"_s, u"es-ES"_s}, {u"fr"_s, u"fr-FR"_s}, {u"de"_s, u"de-DE"_s},
        {u"it"_s, u"it-IT"_s}, {u"pt"_s, u"pt-BR"_s}, {u"ja"_s, u"ja-JP"_s}, {u"ko"_s, u"ko-KR"_s},
        {u"nl"_s, u"nl-NL"_s}};
    if (const auto it = defaults.constFind(lang); it != defaults.constEnd())
        return *it;
    // The hyphen makes the whole code match: "ru" finds "ru-RU", and a shorter code cannot match
    // the start of a longer one.
    for (const QString& id : all())
        if (id.startsWith(lang + u'-'))
            return id;
    return u"en-US"_s;
}

// Suggests another locale when the text is clearly in a different language than `current`, and
// nothing when in doubt.
std::optional<QString> suggestedLocale(const QString& current, const QString& text,
                                       const std::optional<QString>& region,
                                       const std::optional<QString>& fallbackText, const LanguageDetector& detect)
{
    if (!detect)
        return std::nullopt;
    std::optional<WriteLanguage> detected;
    if (const LanguageDetection d = detect(text); d.language && d.letters >= 300 && d.confidence >= 0.9) {
        detected = d.language;
    } else {
        // The fallback text is used only when the text itself has at most 39 letters. A text of
        // 120 letters gives no suggestion: too short for the first test, too long to be set aside.
        const auto letters = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        if (letters > 39 || !fallbackText)
            return std::nullopt;
        const LanguageDetection f = detect(*fallbackText);
        // The limits are lower than for the main text, so a short fallback text can qualify from 8
        // letters on.
        if (!f.language || f.letters < 8 || f.confidence < 0.8)
            return std::nullopt;
        detected = f.language;
    }
    const WriteLanguage now = WriteLanguages::fromLocale(current);
    // Chinese scripts count as one language here, so a Traditional text does not move a user away
    // from "zh-CN".
    if (*detected == now || (WriteLanguages::isChinese(*detected) && WriteLanguages::isChinese(now))
        || WriteLanguages::sameFamily(*detected, now))
        return std::nullopt;
    if (*detected == WriteLanguage::zh)
        return u"zh-CN"_s;
    if (*detected == WriteLanguage::zhHant)
        return u"zh-TW"_s;
    const QString code = WriteLanguages::code(*detected);
    const QString locale = defaultLocale(code, region);
    // defaultLocale() answers "en-US" for a language that is not listed. The prefix check turns
    // that into no suggestion.
    if (locale.startsWith(code + u'-'))
        return locale;
    return std::nullopt;
}

// The reserved languages that may be released, the one used longest ago first. A language without
// a recorded use counts as time 0 and leads the list: with "fr-FR" at 100, "de-DE" at 50 and
// "it-IT" unrecorded, the order is "it-IT", "de-DE", "fr-FR".
QStringList releaseOrder(const QStringList& reserved, const QHash<QString, double>& lastUsed,
                         const QSet<QString>& keep)
{
    QStringList out;
    for (const QString& id : reserved)
        if (!keep.contains(id))
            out.append(id);
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const double ta = lastUsed.value(a, 0);
        const double tb = lastUsed.value(b, 0);
        // Equal times fall back to the id, so the order does not depend on how `reserved` was
        // sorted.
        return ta != tb ? ta < tb : a < b;
    });
    return out;
}

}  // namespace SpeechLanguages
