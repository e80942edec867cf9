#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>
#include <vector>

// Whether a language pair can be translated on this computer.
enum class LanguageStatus {
    installed,   // both languages are here: a session translates at once
    supported,   // a language pack (a Debian package, the local model) is missing
    unsupported  // neither backend has the pair
};

struct TranslationRequest {
    QString sourceText;
    QString clientIdentifier;
};

struct TranslationResponse {
    QString clientIdentifier;
    QString targetText;
};

// A failed translation or install, with the text the user reads.
class TranslationError : public std::runtime_error {
public:
    explicit TranslationError(QString text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// An open translation of one installed pair. The text is handed to the backend
// as data (a process pipe, a JSON body), never on a command line.
class TranslationSession {
public:
    virtual ~TranslationSession() = default;
    // One response per request it could translate; throws TranslationError when the batch fails.
    virtual QCoro::Task<std::vector<TranslationResponse>> translations(std::vector<TranslationRequest> requests) = 0;
};

// The on-device translation service: which pairs it has, sessions for them,
// and the install of a missing language pack.
class Translator {
    Q_DECLARE_TR_FUNCTIONS(Translator)

public:
    virtual ~Translator() = default;

    // Never fails; a pair of one language is unsupported.
    virtual QCoro::Task<LanguageStatus> status(QString source, QString target) = 0;
    // A session for an installed pair; none when the pair is not installed.
    virtual std::shared_ptr<TranslationSession> session(const QString& source, const QString& target) = 0;
    // Installs what the pair lacks, or throws TranslationError saying what to install.
    virtual QCoro::Task<> prepareTranslation(QString source, QString target) = 0;
    // The language identifiers some installed or installable pair has.
    virtual QStringList supportedLanguages() = 0;

    // Apertium for the pairs Debian packages, then the app's local model; made on first use.
    static Translator& shared();
};

std::unique_ptr<Translator> makeTranslator();
