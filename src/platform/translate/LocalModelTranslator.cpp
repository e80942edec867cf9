/*
 * Translates through the app's local chat model, and joins that backend with Apertium behind a
 * single Translator. A pair is usable when both languages have a prompt name and differ, the
 * server is present and the model is ready; a session then sends each text as a separate
 * completion under one shared system prompt. The combined translator asks its first backend before
 * its second, an order fixed in makeTranslator(). One instance of it serves the whole program.
 */
#include "platform/translate/LocalModelTranslator.h"

#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderProfile.h"
#include "platform/translate/ApertiumTranslator.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Chinese identifiers are compared whole, because going from zh-Hans to zh-Hant is a real
// translation. Elsewhere the first subtag decides: en-US and en-GB are the same language.
bool sameLanguage(const QString& a, const QString& b)
{
    if (a.startsWith(u"zh"_s) && b.startsWith(u"zh"_s))
        return a == b;
    return a.section(u'-', 0, 0, QString::SectionSkipEmpty) == b.section(u'-', 0, 0, QString::SectionSkipEmpty);
}

class LocalModelSession : public TranslationSession {
public:
    LocalModelSession(QString source, QString target)
        : system_(LocalModelTranslator::systemPrompt(source, target))
    {
    }

    // Awaits the model for one text after another and keeps the order of the requests. Any error
    // but an empty answer ends the batch as a TranslationError, and finished responses are
    // dropped.
    QCoro::Task<std::vector<TranslationResponse>> translations(std::vector<TranslationRequest> requests) override
    {
        // Copied into the coroutine's own frame, so the loop doesn't read the member after a
        // suspension.
        const QString system = system_;
        std::vector<TranslationResponse> out;
        const LLMClient client(ProviderProfile::localAI(), QString());
        for (const TranslationRequest& r : requests) {
            // Blank text skips the model but still gets a response, so that no request goes
            // unanswered.
            if (r.sourceText.trimmed().isEmpty()) {
                out.push_back({r.clientIdentifier, QString()});
                continue;
            }
            try {
                QString translated = co_await client.complete(system, r.sourceText, false);
                out.push_back({r.clientIdentifier, std::move(translated)});
            } catch (const LLMError& e) {
                // An answer of blanks is an empty translation, not a failed batch.
                if (e.kind() == LLMError::Kind::empty) {
                    out.push_back({r.clientIdentifier, QString()});
                    continue;
                }
                throw TranslationError(e.userText());
            } catch (const std::exception& e) {
                throw TranslationError(QString::fromUtf8(e.what()));
            }
        }
        co_return out;
    }

private:
    QString system_;
};

}  // namespace

// The checks are kept as functions and run anew at each statusNow(), so a change on the computer
// shows without a new translator.
LocalModelTranslator::LocalModelTranslator()
    : LocalModelTranslator(Availability{[] { return LocalAIServer::executable().has_value(); },
                                        [] { return LocalAIModel::chat().isReady(); }})
{
}

LocalModelTranslator::LocalModelTranslator(Availability availability)
    : availability_(std::move(availability))
{
}

std::optional<QString> LocalModelTranslator::promptName(const QString& identifier)
{
    static const QHash<QString, QString> names = {
        {u"en"_s, u"English"_s},     {u"zh-Hans"_s, u"Simplified Chinese"_s}, {u"zh-Hant"_s, u"Traditional Chinese"_s},
        {u"ja"_s, u"Japanese"_s},    {u"ko"_s, u"Korean"_s},                  {u"es"_s, u"Spanish"_s},
        {u"fr"_s, u"French"_s},      {u"de"_s, u"German"_s},                  {u"pt"_s, u"Portuguese"_s},
        {u"it"_s, u"Italian"_s},     {u"ru"_s, u"Russian"_s},                 {u"ar"_s, u"Arabic"_s},
        {u"hi"_s, u"Hindi"_s},       {u"id"_s, u"Indonesian"_s},              {u"th"_s, u"Thai"_s},
        {u"vi"_s, u"Vietnamese"_s},  {u"tr"_s, u"Turkish"_s},                 {u"nl"_s, u"Dutch"_s},
        {u"pl"_s, u"Polish"_s},      {u"uk"_s, u"Ukrainian"_s}};
    // Chinese needs an exact match, as the script has to be known: "zh" is taken as Simplified,
    // while "zh-HK" has no entry and gives none.
    if (identifier.startsWith(u"zh"_s)) {
        if (identifier == u"zh"_s)
            return names.value(u"zh-Hans"_s);
        return names.contains(identifier) ? std::optional(names.value(identifier)) : std::nullopt;
    }
    const QString base = identifier.section(u'-', 0, 0, QString::SectionSkipEmpty).toLower();
    if (!names.contains(base))
        return std::nullopt;
    // Brazilian is the one regional form with its own name. "pt-PT" falls through to "Portuguese",
    // as "fr-CA" does to "French".
    if (identifier == u"pt-BR"_s)
        return u"Brazilian Portuguese"_s;
    return names.value(base);
}

// The raw identifier stands in for a language without a name. Sessions never need that, because
// session() first checks through statusNow() that both names exist.
QString LocalModelTranslator::systemPrompt(const QString& source, const QString& target)
{
    const QString from = promptName(source).value_or(source);
    const QString to = promptName(target).value_or(target);
    return u"You are a translator. Translate the user's text from "_s + from + u" into "_s + to +
           u".\nKeep every line break where it is, and keep names, numbers and terms as they are.\n"
           u"Reply with the translation only: no notes, no quotation marks, no explanations."_s;
}

// A missing server makes the pair unsupported, while a missing model leaves it supported, since
// the model is what the user can be asked to download. The server check comes last and runs only
// for a valid pair.
LanguageStatus LocalModelTranslator::statusNow(const QString& source, const QString& target) const
{
    if (!promptName(source) || !promptName(target) || sameLanguage(source, target) || !availability_.server())
        return LanguageStatus::unsupported;
    return availability_.model() ? LanguageStatus::installed : LanguageStatus::supported;
}

QCoro::Task<LanguageStatus> LocalModelTranslator::status(QString source, QString target)
{
    co_return statusNow(source, target);
}

std::shared_ptr<TranslationSession> LocalModelTranslator::session(const QString& source, const QString& target)
{
    if (statusNow(source, target) != LanguageStatus::installed)
        return nullptr;
    return std::make_shared<LocalModelSession>(source, target);
}

// Downloads nothing itself: with the model missing it throws a text that sends the user to the
// settings.
QCoro::Task<> LocalModelTranslator::prepareTranslation(QString source, QString target)
{
    switch (statusNow(source, target)) {
    case LanguageStatus::installed: co_return;
    case LanguageStatus::supported: throw TranslationError(tr("这两种语言要用本机模型来翻：先在设置里下载本机模型"));
    case LanguageStatus::unsupported: break;
    }
    throw TranslationError(tr("这台电脑上的翻译不支持这两种语言"));
}

// Depends on the server alone, in line with statusNow(), where a missing model still means
// supported. Each identifier here must be one promptName() accepts, or it would be offered and
// then refused.
QStringList LocalModelTranslator::supportedLanguages()
{
    if (!availability_.server())
        return {};
    return {u"en"_s, u"zh-Hans"_s, u"zh-Hant"_s, u"ja"_s, u"ko"_s, u"es"_s, u"fr"_s, u"de"_s, u"pt-BR"_s, u"it"_s,
            u"ru"_s, u"ar"_s,      u"hi"_s,      u"id"_s, u"th"_s, u"vi"_s, u"tr"_s, u"nl"_s, u"pl"_s,    u"uk"_s};
}

// Both backends must be non-null; the methods use them without a test.
CombinedTranslator::CombinedTranslator(std::unique_ptr<Translator> first, std::unique_ptr<Translator> second)
    : first_(std::move(first))
    , second_(std::move(second))
{
}

// Installed in either backend wins over supported in the other: supported plus installed gives
// installed. The second is not asked when the first already has the pair.
QCoro::Task<LanguageStatus> CombinedTranslator::status(QString source, QString target)
{
    const LanguageStatus a = co_await first_->status(source, target);
    if (a == LanguageStatus::installed)
        co_return a;
    const LanguageStatus b = co_await second_->status(source, target);
    if (b == LanguageStatus::installed)
        co_return b;
    co_return a == LanguageStatus::supported || b == LanguageStatus::supported ? LanguageStatus::supported
                                                                                 : LanguageStatus::unsupported;
}

std::shared_ptr<TranslationSession> CombinedTranslator::session(const QString& source, const QString& target)
{
    if (auto s = first_->session(source, target))
        return s;
    return second_->session(source, target);
}

// The choice is made once, by the first backend's status. If its install throws, the exception
// goes to the caller and the second is not tried.
QCoro::Task<> CombinedTranslator::prepareTranslation(QString source, QString target)
{
    // The Debian package when there is one; else the local model's own download.
    if (co_await first_->status(source, target) != LanguageStatus::unsupported)
        co_await first_->prepareTranslation(source, target);
    else
        co_await second_->prepareTranslation(source, target);
}

// Keeps the first backend's order and appends what is new. Identifiers are compared as whole
// strings, so "pt" and "pt-BR" both stay.
QStringList CombinedTranslator::supportedLanguages()
{
    QStringList out = first_->supportedLanguages();
    for (const QString& l : second_->supportedLanguages())
        if (!out.contains(l))
            out.append(l);
    return out;
}

std::unique_ptr<Translator> makeTranslator()
{
    return std::make_unique<CombinedTranslator>(std::make_unique<ApertiumTranslator>(),
                                                std::make_unique<LocalModelTranslator>());
}

// The pointer is released on purpose from its owner: the instance lasts until the process ends,
// and no destructor runs during static teardown, when Qt's application object may be gone.
Translator& Translator::shared()
{
    static Translator* translator = makeTranslator().release();
    return *translator;
}
