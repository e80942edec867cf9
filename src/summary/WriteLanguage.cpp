/*
 * Maps the writing languages to their codes, names and quotation marks, and decides which one a
 * recording is written up in. Codes and names come from one constant table indexed by the enum's
 * value. For an automatic choice, writeLanguage() turns the speech locale into a language and lets
 * detect() overrule it only on strong evidence. detect() filters the sample, counts its letters,
 * asks the recogniser and maps the answer back through allCases(). The only state kept is two
 * lists, each built on first use.
 */
#include "summary/WriteLanguage.h"

#include "base/Graphemes.h"
#include "core/L10n.h"
#include "platform/text/LanguageRecognizer.h"
#include "summary/SlideNotes.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace WriteLanguages {

namespace {

// The texts are null-terminated UTF-16 literals, which lets the table be constexpr; code() and the
// two name functions build a new QString from them on each call.
struct Entry {
    WriteLanguage language;
    const char16_t* code;
    const char16_t* english;
    const char16_t* native;
};

// The rows must stand in the enum's order, because entry() uses the enum value as the index: en
// has the value 2 and is read from table[2]. A row out of place would give one language another's
// code and names.
constexpr std::array<Entry, count> table = {{
    {WriteLanguage::zh, u"zh", u"Simplified Chinese", u"简体中文"},
    {WriteLanguage::zhHant, u"zh-Hant", u"Traditional Chinese", u"繁體中文"},
    {WriteLanguage::en, u"en", u"English", u"English"},
    {WriteLanguage::es, u"es", u"Spanish", u"Español"},
    {WriteLanguage::fr, u"fr", u"French", u"Français"},
    {WriteLanguage::de, u"de", u"German", u"Deutsch"},
    {WriteLanguage::it, u"it", u"Italian", u"Italiano"},
    {WriteLanguage::pt, u"pt", u"Portuguese", u"Português"},
    {WriteLanguage::ja, u"ja", u"Japanese", u"日本語"},
    {WriteLanguage::ko, u"ko", u"Korean", u"한국어"},
    {WriteLanguage::ar, u"ar", u"Arabic", u"العربية"},
    {WriteLanguage::ca, u"ca", u"Catalan", u"Català"},
    {WriteLanguage::cs, u"cs", u"Czech", u"Čeština"},
    {WriteLanguage::da, u"da", u"Danish", u"Dansk"},
    {WriteLanguage::el, u"el", u"Greek", u"Ελληνικά"},
    {WriteLanguage::fi, u"fi", u"Finnish", u"Suomi"},
    {WriteLanguage::he, u"he", u"Hebrew", u"עברית"},
    {WriteLanguage::hi, u"hi", u"Hindi", u"हिन्दी"},
    {WriteLanguage::hr, u"hr", u"Croatian", u"Hrvatski"},
    {WriteLanguage::hu, u"hu", u"Hungarian", u"Magyar"},
    {WriteLanguage::ms, u"ms", u"Malay", u"Bahasa Melayu"},
    {WriteLanguage::nb, u"nb", u"Norwegian (Bokmål)", u"Norsk bokmål"},
    {WriteLanguage::nl, u"nl", u"Dutch", u"Nederlands"},
    {WriteLanguage::pl, u"pl", u"Polish", u"Polski"},
    {WriteLanguage::ro, u"ro", u"Romanian", u"Română"},
    {WriteLanguage::ru, u"ru", u"Russian", u"Русский"},
    {WriteLanguage::sk, u"sk", u"Slovak", u"Slovenčina"},
    {WriteLanguage::sv, u"sv", u"Swedish", u"Svenska"},
    {WriteLanguage::th, u"th", u"Thai", u"ไทย"},
    {WriteLanguage::tr, u"tr", u"Turkish", u"Türkçe"},
    {WriteLanguage::uk, u"uk", u"Ukrainian", u"Українська"},
    {WriteLanguage::vi, u"vi", u"Vietnamese", u"Tiếng Việt"},
    {WriteLanguage::indonesian, u"id", u"Indonesian", u"Bahasa Indonesia"},
}};

const Entry& entry(WriteLanguage language) { return table[size_t(language)]; }

}  // namespace

const std::array<WriteLanguage, count>& allCases()
{
    // Copied from the table once, so it has the same order, which is also the order in which
    // detect() looks for a match.
    static const std::array<WriteLanguage, count> all = [] {
        std::array<WriteLanguage, count> out{};
        for (size_t i = 0; i < table.size(); ++i)
            out[i] = table[i].language;
        return out;
    }();
    return all;
}

QString code(WriteLanguage language) { return QString::fromUtf16(entry(language).code); }
QString englishName(WriteLanguage language) { return QString::fromUtf16(entry(language).english); }
QString nativeName(WriteLanguage language) { return QString::fromUtf16(entry(language).native); }

bool isNonChinese(WriteLanguage language) { return language != WriteLanguage::zh && language != WriteLanguage::zhHant; }

std::optional<WriteLanguage> fromCode(const QString& text)
{
    // The comparison is case-sensitive and takes the whole text: "zh-Hant" matches, "zh-hant" and
    // "en-US" do not. That is why fromLocale() cuts and lowers its text before it calls this.
    for (const Entry& e : table)
        if (text == QStringView(e.code))
            return e.language;
    return std::nullopt;
}

WriteLanguage fromStoredCode(const std::optional<QString>& text)
{
    return text ? fromCode(*text).value_or(WriteLanguage::zh) : WriteLanguage::zh;
}

WriteLanguage fromLocale(const QString& locale)
{
    // Underscores become hyphens first, so zh_TW meets the same tests as zh-TW. The Traditional
    // tests must run before the language part is cut off, since zh-TW and zh-CN both shrink to zh.
    const QString id = QString(locale).replace(u'_', u'-');
    if (id == u"zh-TW"_s || id == u"zh-HK"_s || id == u"yue-HK"_s || id.startsWith(u"zh-Hant"_s))
        return WriteLanguage::zhHant;
    // Script and region drop out here: pt-BR becomes pt, which has a row. yue has none, so it is
    // matched by hand below. An empty locale finds nothing and ends at English.
    const QString language = id.section(u'-', 0, 0).toLower();
    if (language == u"zh"_s || language == u"yue"_s)
        return WriteLanguage::zh;
    return fromCode(language).value_or(WriteLanguage::en);
}

bool sameFamily(WriteLanguage a, WriteLanguage b)
{
    using W = WriteLanguage;
    static constexpr std::array<std::pair<W, W>, 5> families = {{
        {W::indonesian, W::ms}, {W::da, W::nb}, {W::cs, W::sk}, {W::es, W::ca}, {W::ru, W::uk}}};
    // Each pair is stored once and tried both ways round. A language is not in a family with
    // itself, so a caller has to test equality separately, as writeLanguage() does.
    for (const auto& [x, y] : families)
        if ((a == x && b == y) || (a == y && b == x))
            return true;
    return false;
}

std::optional<WriteLanguage> fixedLanguage(OutputLanguage choice)
{
    // There is no default branch, so a compiler that checks enum switches can point out a choice
    // added later. The return after the switch treats a value outside the enum like automatic.
    switch (choice) {
    case OutputLanguage::automatic: return std::nullopt;
    case OutputLanguage::english: return WriteLanguage::en;
    case OutputLanguage::spanish: return WriteLanguage::es;
    case OutputLanguage::french: return WriteLanguage::fr;
    case OutputLanguage::german: return WriteLanguage::de;
    case OutputLanguage::italian: return WriteLanguage::it;
    case OutputLanguage::portuguese: return WriteLanguage::pt;
    case OutputLanguage::japanese: return WriteLanguage::ja;
    case OutputLanguage::korean: return WriteLanguage::ko;
    case OutputLanguage::chinese: return WriteLanguage::zh;
    case OutputLanguage::chineseTraditional: return WriteLanguage::zhHant;
    }
    return std::nullopt;
}

QString htmlLang(WriteLanguage language)
{
    if (language == WriteLanguage::zh)
        return u"zh-CN"_s;
    if (language == WriteLanguage::zhHant)
        return u"zh-TW"_s;
    return code(language);
}

std::optional<std::pair<QString, QString>> quoteMarks(WriteLanguage language)
{
    using W = WriteLanguage;
    // The French marks carry their inner space, so 「oui」 becomes « oui ». German, Czech and Slovak
    // close with the mark that English opens with, which keeps them apart from the Croatian group.
    // A language without a case of its own gets the English pair.
    switch (language) {
    case W::zh:
    case W::zhHant:
    case W::ja: return std::nullopt;
    case W::fr: return std::pair{u"« "_s, u" »"_s};
    case W::es:
    case W::it:
    case W::ca:
    case W::el:
    case W::nb:
    case W::ru:
    case W::uk: return std::pair{u"«"_s, u"»"_s};
    case W::de:
    case W::cs:
    case W::sk: return std::pair{u"„"_s, u"“"_s};
    case W::hr:
    case W::hu:
    case W::pl:
    case W::ro: return std::pair{u"„"_s, u"”"_s};
    default: return std::pair{u"“"_s, u"”"_s};
    }
}

QString localizeQuotes(const QString& text, WriteLanguage language)
{
    const auto marks = quoteMarks(language);
    if (!marks || (!text.contains(u'「') && !text.contains(u'」')))
        return text;
    QString out = text;
    // Both levels turn into the same pair, so nested quotes are no longer told apart by their
    // marks.
    out.replace(u'「', marks->first).replace(u'『', marks->first);
    out.replace(u'」', marks->second).replace(u'』', marks->second);
    return out;
}

QString recognizerLanguage(WriteLanguage language)
{
    // Only zh needs another name here; the code of zhHant already names its script.
    if (language == WriteLanguage::zh)
        return u"zh-Hans"_s;
    return code(language);
}

LanguageDetection detect(const QString& text) { return detect(text, LanguageRecognizer::shared()); }

LanguageDetection detect(const QString& text, const LanguageRecognizer& recognizer)
{
    // Slide lines are dropped before the cut, so they use up none of the 6000 characters.
    QStringList kept;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (!line.contains(Slides::marker()))
            kept.append(line);
    const QString sample = Graphemes::prefix(kept.join(u'\n'), 6000);
    // Counted in code points, so a letter that takes two QChars in the string counts once. Digits,
    // spaces and punctuation do not count.
    int letters = 0;
    for (const char32_t c : sample.toUcs4())
        if (QChar::isLetter(c))
            ++letters;
    if (letters == 0)
        return {};
    // Holds the recogniser's names, the same ones the loop below compares with, so zh is both sent
    // and found as zh-Hans.
    static const QStringList constraints = [] {
        QStringList codes;
        for (const WriteLanguage l : allCases())
            codes.append(recognizerLanguage(l));
        return codes;
    }();
    const auto hypotheses = recognizer.hypotheses(sample, constraints, 1);
    // With no usable hypothesis the letter count is still reported, but the confidence is 0 and
    // the language empty, so writeLanguage() stays with the locale if there is one.
    if (hypotheses.empty())
        return {std::nullopt, 0, letters};
    for (const WriteLanguage l : allCases())
        if (recognizerLanguage(l) == hypotheses.front().language)
            return {l, hypotheses.front().probability, letters};
    return {std::nullopt, 0, letters};
}

LanguageDetector detector()
{
    // The lambda picks the overload with one argument; the bare name detect is overloaded and
    // could not be turned into a std::function without a cast.
    return [](const QString& text) { return detect(text); };
}

}  // namespace WriteLanguages

namespace OutputLanguages {

QString label(OutputLanguage choice)
{
    if (const auto language = WriteLanguages::fixedLanguage(choice))
        return WriteLanguages::nativeName(*language);
    return QCoreApplication::translate("OutputLanguage", "跟随录音语言");
}

WriteLanguage writeLanguage(OutputLanguage choice, const QString& locale, const std::function<QString()>& sample,
                            const LanguageDetector& detect)
{
    if (const auto fixed = WriteLanguages::fixedLanguage(choice))
        return *fixed;
    const LanguageDetection d = detect ? detect(sample()) : WriteLanguages::detect(sample());
    // Without a locale there is nothing to weigh the detection against, so a detected language
    // counts whatever its confidence and number of letters.
    if (locale.isEmpty()) {
        if (d.language)
            return *d.language;
        return L10n::isEnglish() ? WriteLanguage::en : WriteLanguage::zh;
    }
    const WriteLanguage spoken = WriteLanguages::fromLocale(locale);
    // With the locale en-US, 500 letters read as French at 0.95 give French; 299 letters, or a
    // confidence of 0.89, give English. With es-ES, a sure Catalan still gives Spanish through the
    // family test below.
    if (!d.language || d.letters < 300 || d.confidence < 0.9 || *d.language == spoken)
        return spoken;
    if (WriteLanguages::isChinese(*d.language) && WriteLanguages::isChinese(spoken))
        return spoken;
    if (WriteLanguages::sameFamily(*d.language, spoken))
        return spoken;
    return *d.language;
}

WriteLanguage writeLanguage(OutputLanguage choice, const QString& locale,
                            const std::vector<TranscriptParagraph>& paragraphs, const LanguageDetector& detect)
{
    // The lambda borrows the paragraphs by reference; it is called, if at all, before this
    // function returns. A fixed choice never joins the texts.
    return writeLanguage(
        choice, locale,
        [&paragraphs] {
            QStringList texts;
            for (const TranscriptParagraph& p : paragraphs)
                texts.append(p.text);
            return texts.join(u'\n');
        },
        detect);
}

}  // namespace OutputLanguages
