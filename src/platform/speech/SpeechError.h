#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A speech model that cannot be had, kept or loaded, or an analysis that broke
// off. The detail is what the recogniser or the system said, for the log.
class SpeechError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(SpeechError)

public:
    enum class Case {
        packageMissing,   // the model comes in a system package that is not installed (detail: the package)
        noModel,          // no model exists for the language on this system (detail: the locale)
        reservationFull,  // every reserved place is taken (detail: the limit)
        modelUnreadable,  // the model's files do not load
        analysisFailed    // the recogniser gave up on the input
    };

    SpeechError(Case which, QString detail);

    Case which() const { return which_; }
    const QString& detail() const { return detail_; }
    QString userText() const;

private:
    Case which_;
    QString detail_;
};
