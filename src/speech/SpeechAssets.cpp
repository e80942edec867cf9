// Preparing a speech language: support, reservation, model installation.
#include "speech/LiveTranscriber.h"

#include "base/Settings.h"
#include "core/AppLog.h"
#include "platform/speech/SpeechError.h"
#include "speech/LocaleSet.h"
#include "speech/Recognizer.h"
#include "speech/SerialLock.h"
#include "speech/SpeechLanguages.h"
#include "speech/TranscribeError.h"

#include <QDateTime>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString lastUsedKey = u"speechLocaleLastUsed"_s;
const QString localeKey = u"locale"_s;

// Read as empty unless it is an object of numbers throughout.
QHash<QString, double> readLastUsed(const Settings& settings)
{
    QHash<QString, double> out;
    const auto stored = settings.value(lastUsedKey);
    if (!stored || !stored->isObject())
        return out;
    const QJsonObject object = stored->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isDouble())
            return {};
        out.insert(it.key(), it->toDouble());
    }
    return out;
}

void writeLastUsed(Settings& settings, const QHash<QString, double>& table)
{
    QJsonObject object;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        object.insert(it.key(), it.value());
    settings.set(lastUsedKey, object);
}

// Keeps the language reserved, making room by releasing the one used longest
// ago that nobody needs. Runs on the speech-asset lock, one at a time.
void reserve(const QString& locale, RecognizerKind kind)
{
    SpeechAssetInventory& assets = LiveTranscriber::engine().assets();
    Settings& settings = Settings::standard();
    const QString id = assets.supportedLocale(kind, locale).value_or(locale);

    QHash<QString, double> lastUsed = readLastUsed(settings);
    lastUsed.insert(id, double(QDateTime::currentMSecsSinceEpoch()) / 1000);
    writeLastUsed(settings, lastUsed);

    const QStringList reserved = assets.reservedLocales();
    if (reserved.contains(id))
        return;

    QSet<QString> keep = LocaleSet::shared().ids();
    keep.insert(id);
    keep.insert(QString(settings.string(localeKey).value_or(id)).replace(u'_', u'-'));
    const QStringList candidates = SpeechLanguages::releaseOrder(reserved, lastUsed, keep);
    const qsizetype excess = reserved.size() - assets.maximumReservedLocales() + 1;
    const qsizetype count = std::clamp<qsizetype>(excess, 0, candidates.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& candidate = candidates[i];
        if (!reserved.contains(candidate))
            continue;
        const bool released = assets.release(candidate);
        AppLog::info(u"released speech language "_s + candidate + u" ("_s + (released ? u"true"_s : u"false"_s)
                     + u") to make room for "_s + id);
    }
    try {
        assets.reserve(id);
    } catch (const std::exception& e) {
        AppLog::error(u"could not keep speech language "_s + id + u": "_s + QString::fromStdString(e.what()));
    }
}

}  // namespace

QCoro::Task<> LiveTranscriber::prepare(QString locale, Progress progress)
{
    locale.replace(u'_', u'-');
    const RecognizerOptions module = Recognizer::make(locale, false);
    SpeechAssetInventory& assets = engine().assets();
    if (!assets.supportedLocale(module.kind, locale))
        throw TranscribeError::unsupportedLanguage(locale);
    // A language no model exists for is not reserved: it would push out one that can be used.
    if (assets.status(module) == SpeechAssetInventory::Status::unsupported)
        throw SpeechError(SpeechError::Case::noModel, locale);
    auto reserving = SerialLock::shared().run([locale, kind = module.kind] { reserve(locale, kind); });
    co_await std::move(reserving);
    // Installing is the package manager's job here: a missing model fails with its package's name.
    const std::unique_ptr<SpeechAssetInventory::InstallRequest> request = assets.installationRequest(module);
    if (request)
        request->downloadAndInstall(progress ? progress : [](double) {});
}

QCoro::Task<bool> LiveTranscriber::isInstalled(QString locale)
{
    locale.replace(u'_', u'-');
    const RecognizerKind kind = SpeechLanguages::isDictation(locale) ? RecognizerKind::dictation
                                                                     : RecognizerKind::transcriber;
    co_return engine().assets().installedLocales(kind).contains(locale);
}
