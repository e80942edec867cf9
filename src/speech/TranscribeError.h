/*
 * An exception that carries the refused locale, made through unsupportedLanguage() because its
 * constructor is private.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A language this system cannot transcribe at all.
class TranscribeError : public std::runtime_error {
    // Provides tr() without deriving from QObject.
    Q_DECLARE_TR_FUNCTIONS(TranscribeError)

public:
    static TranscribeError unsupportedLanguage(const QString& locale) { return TranscribeError(locale); }

    const QString& locale() const { return locale_; }
    QString userText() const;

private:
    explicit TranscribeError(QString locale);
    QString locale_;
};
