#include "platform/text/LanguageRecognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

const LanguageRecognizer& LanguageRecognizer::shared()
{
    static const std::unique_ptr<LanguageRecognizer> recognizer = []() -> std::unique_ptr<LanguageRecognizer> {
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        if (const auto path = modelPath(dir))
            if (auto fastText = makeFastTextRecognizer(*path))
                return fastText;
        return makeCld2Recognizer();
    }();
    return *recognizer;
}

std::optional<QString> LanguageRecognizer::modelPath(const QString& programDir)
{
    if (programDir.isEmpty())
        return std::nullopt;
    const QString path = QDir::cleanPath(programDir + u"/../share/orlatch/models/lid.176.ftz"_s);
    if (QFileInfo(path).isFile())
        return path;
    return std::nullopt;
}

namespace LanguageCodes {

namespace {

struct Converters {
    Converters()
    {
        UErrorCode status = U_ZERO_ERROR;
        toSimplified.reset(icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
        status = U_ZERO_ERROR;
        toTraditional.reset(icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
    }
    std::unique_ptr<icu::Transliterator> toSimplified;
    std::unique_ptr<icu::Transliterator> toTraditional;
    std::mutex lock;  // a transliterator is not for two threads at once
};

Converters& converters()
{
    static Converters c;
    return c;
}

bool changes(const icu::Transliterator& t, char32_t c)
{
    const icu::UnicodeString original(static_cast<UChar32>(c));
    icu::UnicodeString converted(original);
    t.transliterate(converted);
    return converted != original;
}

}  // namespace

QString chineseScript(const QString& text)
{
    QSet<char32_t> seen;
    for (const char32_t c : text.toUcs4())
        if (QChar::script(c) == QChar::Script_Han)
            seen.insert(c);
    Converters& c = converters();
    if (!c.toSimplified || !c.toTraditional)
        return u"zh-Hans"_s;
    int traditional = 0;
    int simplified = 0;
    const std::lock_guard guard(c.lock);
    for (const char32_t ideograph : std::as_const(seen)) {
        if (changes(*c.toSimplified, ideograph))
            ++traditional;
        else if (changes(*c.toTraditional, ideograph))
            ++simplified;
    }
    return traditional > simplified ? u"zh-Hant"_s : u"zh-Hans"_s;
}

// Ideographs in simplified forms and no kana: Chinese, whatever a short run looks like to the engine.
bool simplifiedChineseOnly(const QString& text)
{
    bool han = false;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana)
            return false;
        han = han || script == QChar::Script_Han;
    }
    return han && chineseScript(text) == u"zh-Hans"_s;
}

QString fromEngine(const QString& code, const QString& text)
{
    // Engines take short runs of ideographs for Japanese, which is hardly written without kana.
    if (code == u"zh"_s || (code == u"ja"_s && simplifiedChineseOnly(text)))
        return chineseScript(text);
    if (code == u"iw"_s)
        return u"he"_s;
    if (code == u"no"_s)
        return u"nb"_s;
    return code;
}

std::vector<LanguageHypothesis> constrained(std::vector<LanguageHypothesis> all, const QStringList& constraints,
                                            int limit, bool share)
{
    std::vector<LanguageHypothesis> kept;
    for (LanguageHypothesis& h : all) {
        if (!constraints.isEmpty() && !constraints.contains(h.language))
            continue;
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const LanguageHypothesis& k) { return k.language == h.language; });
        if (same != kept.end())
            same->probability += h.probability;
        else
            kept.push_back(std::move(h));
    }
    double total = 0;
    for (const LanguageHypothesis& h : kept)
        total += h.probability;
    if (share && total > 0)
        for (LanguageHypothesis& h : kept)
            h.probability /= total;
    std::stable_sort(kept.begin(), kept.end(), [](const LanguageHypothesis& a, const LanguageHypothesis& b) {
        return a.probability > b.probability;
    });
    std::erase_if(kept, [](const LanguageHypothesis& h) { return h.probability <= 0; });
    if (limit >= 0 && kept.size() > size_t(limit))
        kept.resize(size_t(limit));
    return kept;
}

}  // namespace LanguageCodes
