/*
 * Answers whether a locale's speech model is present, can be installed or is out of reach, and
 * installs it on request. model() is the single check: installed() filters a list through it, and
 * install() calls it both before and after the package step. A SpeechError during the lookup
 * becomes an unavailable result, while install() reports failure by throwing.
 */
#include "speech/SpeechModels.h"

#include "core/AppLog.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechError.h"
#include "speech/Recognizer.h"
#include "speech/SerialLock.h"

using namespace Qt::StringLiterals;

namespace SpeechModels {

// Asks for the asset status first and builds an installation request only for a supported language
// whose model is not yet installed. The locale may use "_" or "-", so zh_CN and zh-CN give the
// same answer.
Model model(SpeechEngine& engine, const QString& locale)
{
    SpeechAssetInventory& assets = engine.assets();
    const RecognizerOptions module = Recognizer::make(QString(locale).replace(u'_', u'-'), false);
    switch (assets.status(module)) {
    case SpeechAssetInventory::Status::installed: return {Availability::installed, {}};
    case SpeechAssetInventory::Status::unsupported: return {Availability::unavailable, {}};
    case SpeechAssetInventory::Status::supported: break;
    }
    try {
        // No request means there is nothing left to install, hence installed; a request that names
        // no packages leaves nothing to bring the model, hence unavailable.
        const auto request = assets.installationRequest(module);
        if (!request)
            return {Availability::installed, {}};
        const QStringList packages = request->packages();
        return {packages.isEmpty() ? Availability::unavailable : Availability::installable, packages};
    } catch (const SpeechError&) {
        return {Availability::unavailable, {}};
    }
}

QSet<QString> installed(SpeechEngine& engine, const QStringList& locales)
{
    QSet<QString> out;
    for (const QString& locale : locales)
        if (model(engine, locale).availability == Availability::installed)
            out.insert(locale);
    return out;
}

// The locale and the callback are copied into the task, but the engine is held by reference and
// must outlive it.
QCoro::Task<> install(SpeechEngine& engine, QString locale, std::function<void(const QStringList&)> installPackages)
{
    auto installing = SerialLock::shared().run([&engine, locale, installPackages] {
        // Checked inside the locked work, so an install that finished while this one waited ends
        // it here without calling installPackages again.
        const Model before = model(engine, locale);
        if (before.availability == Availability::installed)
            return;
        if (before.availability == Availability::unavailable)
            throw SpeechError(SpeechError::Case::noModel, locale);
        try {
            installPackages(before.packages);
        } catch (const std::exception& e) {
            // The original reason goes only to the log; the caller gets packageMissing with the
            // package names.
            AppLog::error(u"speech model "_s + locale + u" not installed: "_s + QString::fromStdString(e.what()));
            throw SpeechError(SpeechError::Case::packageMissing, before.packages.join(u' '));
        }
        // A normal return from installPackages does not prove that the model arrived, so the
        // status is read again.
        if (model(engine, locale).availability != Availability::installed)
            throw SpeechError(SpeechError::Case::packageMissing, before.packages.join(u' '));
    });
    co_await std::move(installing);
}

}  // namespace SpeechModels
