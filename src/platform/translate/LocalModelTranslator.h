#pragma once

#include "platform/translate/Translator.h"

#include <functional>

// Pairs Apertium lacks, Chinese with English first, through the app's own
// local model server (held back while a recording needs it, like every request
// to that server).
class LocalModelTranslator : public Translator {
public:
    struct Availability {
        std::function<bool()> server;  // llama-server is installed
        std::function<bool()> model;   // the local chat model is downloaded
    };
    // By default: llama-server beside the app or on PATH, and the chat model ready.
    LocalModelTranslator();
    explicit LocalModelTranslator(Availability availability);

    QCoro::Task<LanguageStatus> status(QString source, QString target) override;
    std::shared_ptr<TranslationSession> session(const QString& source, const QString& target) override;
    QCoro::Task<> prepareTranslation(QString source, QString target) override;
    QStringList supportedLanguages() override;

    LanguageStatus statusNow(const QString& source, const QString& target) const;
    // The language's English name as the prompt gives it, or none for a language we do not offer.
    static std::optional<QString> promptName(const QString& identifier);
    // The system prompt of a pair; the user prompt is the text alone.
    static QString systemPrompt(const QString& source, const QString& target);

private:
    Availability availability_;
};

// Apertium where it has the pair, else the local model.
class CombinedTranslator : public Translator {
public:
    CombinedTranslator(std::unique_ptr<Translator> first, std::unique_ptr<Translator> second);

    QCoro::Task<LanguageStatus> status(QString source, QString target) override;
    std::shared_ptr<TranslationSession> session(const QString& source, const QString& target) override;
    QCoro::Task<> prepareTranslation(QString source, QString target) override;
    QStringList supportedLanguages() override;

private:
    std::unique_ptr<Translator> first_;
    std::unique_ptr<Translator> second_;
};
