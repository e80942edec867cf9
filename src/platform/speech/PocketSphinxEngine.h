#pragma once

#include "platform/speech/SpeechEngine.h"

#include <mutex>

// PocketSphinx with the models Debian packages: real recognition on this
// machine, for the languages that have a package (US English). A language
// without one is "unsupported" here; a packaged model that is missing is
// installed with the system's package manager, never downloaded by the app.
// The reserved languages are the app's own list, kept in a small JSON file.
class PocketSphinxEngine final : public SpeechEngine, private SpeechAssetInventory {
public:
    explicit PocketSphinxEngine(SpeechEngineSettings settings);

    SpeechAssetInventory& assets() override { return *this; }
    std::unique_ptr<SpeechAnalyzer> makeAnalyzer(const RecognizerOptions& module,
                                                 SpeechAnalyzer::Delivery delivery) override;

    const QString& modelRoot() const { return root_; }

private:
    std::optional<QString> supportedLocale(RecognizerKind kind, const QString& locale) const override;
    QStringList installedLocales(RecognizerKind kind) const override;
    Status status(const RecognizerOptions& module) const override;
    std::unique_ptr<InstallRequest> installationRequest(const RecognizerOptions& module) override;
    std::optional<QString> package(const RecognizerOptions& module) const override;
    QStringList reservedLocales() const override;
    int maximumReservedLocales() const override { return settings_.maximumReservedLocales; }
    bool reserve(const QString& locale) override;
    bool release(const QString& locale) override;

    QStringList readReserved() const;  // with lock_ held
    void writeReserved(const QStringList& locales) const;

    SpeechEngineSettings settings_;
    QString root_;
    mutable std::mutex lock_;
};
