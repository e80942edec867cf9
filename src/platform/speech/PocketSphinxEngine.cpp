/*
 * Answers which languages can be recognised by looking them up in a fixed catalogue and checking
 * for model files under one root folder, and makes analyzers that load from that same root. Status
 * follows from those two steps: no catalogue entry is unsupported, an entry without its files is
 * supported, one with them is installed. Reserved locales live apart from this, in a JSON file
 * that is read afresh on each call. Changing them is a read, a check and a write under one lock,
 * so two threads using this engine cannot overwrite each other's change.
 */
#include "platform/speech/PocketSphinxEngine.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "platform/speech/PocketSphinxAnalyzer.h"
#include "platform/speech/PocketSphinxModels.h"
#include "platform/speech/SpeechError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The package manager is the only installer; asking for the model names the
// package, which the settings offer to install (PackageKit, or the apt command).
class PackageRequest final : public SpeechAssetInventory::InstallRequest {
public:
    explicit PackageRequest(QString package) : package_(std::move(package)) {}
    void downloadAndInstall(const std::function<void(double)>&) override
    {
        // The progress callback goes unused: the caller learns the package name from the
        // exception.
        throw SpeechError(SpeechError::Case::packageMissing, package_);
    }
    QStringList packages() const override { return {package_}; }

private:
    QString package_;
};

// Looks at the part before the first hyphen alone, so "de-AT" is judged by "de". Qt answers
// AnyLanguage for a code it does not know.
bool namesALanguage(const QString& locale)
{
    const QString language = locale.section(u'-', 0, 0);
    return !language.isEmpty() && QLocale::codeToLanguage(language) != QLocale::AnyLanguage;
}

}  // namespace

// root_ is set from settings_, not from the moved-from parameter, which works because the header
// declares settings_ first.
PocketSphinxEngine::PocketSphinxEngine(SpeechEngineSettings settings)
    : settings_(std::move(settings)),
      root_(settings_.modelRoot.isEmpty() ? PocketSphinxModels::systemRoot() : settings_.modelRoot)
{
}

std::unique_ptr<SpeechAnalyzer> PocketSphinxEngine::makeAnalyzer(const RecognizerOptions& module,
                                                                 SpeechAnalyzer::Delivery delivery)
{
    // forLocale() may give null here. The analyzer accepts that and throws noModel from prepare(),
    // so making one succeeds for any locale.
    return std::make_unique<PocketSphinxAnalyzer>(root_, PocketSphinxModels::forLocale(module.locale), module,
                                                  std::move(delivery));
}

std::optional<QString> PocketSphinxEngine::supportedLocale(RecognizerKind, const QString& locale) const
{
    // Any language can be named here; whether a model exists for it is its status.
    const QString id = PocketSphinxModels::normalised(locale);
    // The caller gets the normalised spelling back: "en_us" comes out as "en-US".
    if (PocketSphinxModels::forLocale(id) || namesALanguage(id))
        return id;
    return std::nullopt;
}

QStringList PocketSphinxEngine::installedLocales(RecognizerKind) const
{
    QStringList out;
    for (const PocketSphinxModel& m : PocketSphinxModels::catalogue())
        if (m.isInstalled(root_))
            out << m.locale;
    return out;
}

SpeechAssetInventory::Status PocketSphinxEngine::status(const RecognizerOptions& module) const
{
    const PocketSphinxModel* model = PocketSphinxModels::forLocale(module.locale);
    if (!model)
        return Status::unsupported;
    return model->isInstalled(root_) ? Status::installed : Status::supported;
}

std::unique_ptr<SpeechAssetInventory::InstallRequest> PocketSphinxEngine::installationRequest(
    const RecognizerOptions& module)
{
    const PocketSphinxModel* model = PocketSphinxModels::forLocale(module.locale);
    if (!model)
        throw SpeechError(SpeechError::Case::noModel, PocketSphinxModels::normalised(module.locale));
    // Null means there is nothing left to install, unlike the throw above, where no package exists
    // to ask for.
    if (model->isInstalled(root_))
        return nullptr;
    return std::make_unique<PackageRequest>(model->package);
}

std::optional<QString> PocketSphinxEngine::package(const RecognizerOptions& module) const
{
    const PocketSphinxModel* model = PocketSphinxModels::forLocale(module.locale);
    if (!model)
        return std::nullopt;
    return model->package;
}

QStringList PocketSphinxEngine::reservedLocales() const
{
    std::lock_guard guard(lock_);
    return readReserved();
}

bool PocketSphinxEngine::reserve(const QString& locale)
{
    const QString id = PocketSphinxModels::normalised(locale);
    std::lock_guard guard(lock_);
    QStringList reserved = readReserved();
    // A locale already on the list succeeds even when the list is full, and the file is not
    // rewritten.
    if (reserved.contains(id))
        return true;
    // With a maximum of 3 and three other locales stored, a fourth throws here, before anything is
    // written.
    if (reserved.size() >= settings_.maximumReservedLocales)
        throw SpeechError(SpeechError::Case::reservationFull, QString::number(settings_.maximumReservedLocales));
    reserved << id;
    writeReserved(reserved);
    return true;
}

bool PocketSphinxEngine::release(const QString& locale)
{
    const QString id = PocketSphinxModels::normalised(locale);
    std::lock_guard guard(lock_);
    QStringList reserved = readReserved();
    if (!reserved.removeOne(id))
        return false;
    try {
        writeReserved(reserved);
    } catch (const std::exception&) {
        // A failed write gives the same answer as a locale that was not reserved, whereas
        // reserve() lets the exception through.
        return false;
    }
    return true;
}

QStringList PocketSphinxEngine::readReserved() const
{
    // Without a path the list reads as empty: reserve() still succeeds while the maximum is above
    // zero, but nothing is kept, and release() returns false.
    if (!settings_.reservations)
        return {};
    QFile file(settings_.reservations());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    try {
        for (const QJsonValue& v : Json::parseArray(file.readAll())) {
            const QString id = Json::readString(v, u"locale"_s);
            // Repeats in the file are dropped, so they do not count towards the maximum, and the
            // single removeOne() in release() is enough.
            if (!out.contains(id))
                out << id;
        }
    } catch (const Json::DecodeError&) {
        return {};  // an unreadable list keeps nothing
    }
    return out;
}

void PocketSphinxEngine::writeReserved(const QStringList& locales) const
{
    if (!settings_.reservations)
        return;
    const QString path = settings_.reservations();
    // The folder may not exist yet when the first reservation is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    Json::Array array;
    for (const QString& id : locales)
        array.emplace_back(id);
    AtomicFile::write(path, Json::write(array, {.pretty = true}) + '\n');  // throws FileError
}
