#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class SpeechEngine;

// The speech models as the settings show them: which languages have one on this
// machine, which one the system's package manager can bring, and bringing it.
namespace SpeechModels {

enum class Availability {
    installed,
    installable,  // a system package brings it
    unavailable   // nothing on this system can transcribe the language
};

struct Model {
    Availability availability = Availability::unavailable;
    QStringList packages;  // for installable: what to install
    bool operator==(const Model&) const = default;
};

// Both look at the model files: call them off the main thread.
Model model(SpeechEngine& engine, const QString& locale);
QSet<QString> installed(SpeechEngine& engine, const QStringList& locales);

// Installs the language's model with `installPackages` (which blocks and throws
// when nobody installs them), on the speech-asset lock, and returns once the model
// is there. Throws SpeechError (packageMissing with the packages) when it is not:
// no package manager, the user declined, or the install failed.
QCoro::Task<> install(SpeechEngine& engine, QString locale,
                      std::function<void(const QStringList&)> installPackages);

}  // namespace SpeechModels
