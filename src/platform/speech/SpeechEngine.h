#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the speech subsystem needs of an on-device recogniser, in its own
// words: analysers fed 16 kHz mono signed 16-bit samples that report volatile
// and final results, and an inventory of the models per language. Everything
// that names a particular recogniser lives behind this seam.

// The two kinds of recogniser a language can need: a transcriber for the
// languages with full models, a dictation recogniser for the others.
enum class RecognizerKind { transcriber, dictation };

// One recogniser module: its kind, its language and what it is asked to report.
struct RecognizerOptions {
    RecognizerKind kind = RecognizerKind::transcriber;
    QString locale;                // BCP 47, hyphenated ("en-US")
    bool volatileResults = false;  // words that may still change, while they are heard
    bool fastResults = false;      // volatile results as early as possible
    bool punctuation = false;      // dictation only
};

// One run of a result's text with the stretch of audio it was heard in, in
// seconds on the analyser's input timeline (the first sample fed is 0).
struct SpeechRun {
    QString text;
    std::optional<double> start;
    std::optional<double> end;
    bool operator==(const SpeechRun&) const = default;
};

struct SpeechResult {
    std::vector<SpeechRun> runs;
    double start = 0;     // seconds of input
    double duration = 0;  // seconds
    bool isFinal = false;

    QString plainText() const;  // the runs' text, attributes dropped
};

// One analysis: a module listening to one stream of samples. Results and the
// end of the results arrive on the analyser's own thread, one at a time.
class SpeechAnalyzer {
public:
    struct Delivery {
        std::function<void(const SpeechResult&)> result;
        // The results are over: no error when the input was finished or cancelled,
        // else what went wrong. Called once, after the last result.
        std::function<void(const std::optional<QString>& error)> ended;
    };

    virtual ~SpeechAnalyzer() = default;

    // The languages the module actually listens for (the supported equivalents).
    virtual QStringList selectedLocales() const = 0;

    // Loads what the module needs for 16 kHz mono input. Blocks; throws SpeechError.
    virtual void prepare() = 0;
    // From here on fed samples are analysed and results flow. Throws SpeechError.
    virtual void start() = 0;

    // Queues samples without limit and returns at once; ignored once the input ended.
    virtual void feed(const qint16* samples, qsizetype count) = 0;
    virtual void endInput() = 0;

    // Feeds whole blocks from `next` until it gives an empty one, waiting
    // whenever the analysis falls behind, then ends the input. Gives the time
    // of the last sample read, or none when there was none.
    virtual std::optional<double> analyzeSequence(const std::function<std::vector<qint16>()>& next) = 0;

    // Finalises what was heard through `seconds` (at least everything fed
    // before the call) and returns once those results were delivered.
    virtual void finalize(double seconds) = 0;
    // Analyses all the input, finalises it and ends the results; returns after
    // the last result and `ended`. Throws SpeechError when the analysis failed.
    virtual void finish() = 0;
    // Stops at once; what was not final is dropped. `ended` is called before it returns.
    virtual void cancel() = 0;
};

// Per language: whether a model exists for this system, whether it is
// installed, how to install it, and which languages the app keeps reserved.
class SpeechAssetInventory {
public:
    enum class Status {
        unsupported,  // no model for this system: nothing can install one
        supported,    // a model exists but is not installed
        installed
    };

    // Installing a missing model; made only for a model that is not installed.
    class InstallRequest {
    public:
        virtual ~InstallRequest() = default;
        // Blocks; `progress` gets the fraction done. Throws SpeechError.
        virtual void downloadAndInstall(const std::function<void(double)>& progress) = 0;
        // The system packages that bring the model, when the system's package
        // manager installs it (for the command the user can run instead).
        virtual QStringList packages() const { return {}; }
    };

    virtual ~SpeechAssetInventory() = default;

    // The locale a recogniser of this kind would serve the language with; none
    // when it cannot serve the language at all.
    virtual std::optional<QString> supportedLocale(RecognizerKind kind, const QString& locale) const = 0;
    virtual QStringList installedLocales(RecognizerKind kind) const = 0;
    virtual Status status(const RecognizerOptions& module) const = 0;
    // None when the module's model is installed. Throws SpeechError when none can be installed.
    virtual std::unique_ptr<InstallRequest> installationRequest(const RecognizerOptions& module) = 0;
    // The system package that brings the module's model, for the system's own
    // installer; none when no package does (the model comes another way, or not at all).
    virtual std::optional<QString> package(const RecognizerOptions& module) const = 0;

    virtual QStringList reservedLocales() const = 0;
    virtual int maximumReservedLocales() const = 0;
    // Throws SpeechError when the language cannot be kept (the reserved list is full).
    virtual bool reserve(const QString& locale) = 0;
    virtual bool release(const QString& locale) = 0;
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    virtual SpeechAssetInventory& assets() = 0;
    virtual std::unique_ptr<SpeechAnalyzer> makeAnalyzer(const RecognizerOptions& module,
                                                         SpeechAnalyzer::Delivery delivery) = 0;
};

// Where the engine keeps what it must remember between runs.
struct SpeechEngineSettings {
    QString modelRoot;                     // empty: the system's model folder
    std::function<QString()> reservations; // the file of reserved languages, asked at each use
    int maximumReservedLocales = 4;
};

// The engine this system has (PocketSphinx); one line to swap.
std::unique_ptr<SpeechEngine> makeSpeechEngine(const SpeechEngineSettings& settings);
