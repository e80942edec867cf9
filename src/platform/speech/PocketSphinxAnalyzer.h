#pragma once

#include "platform/speech/SpeechEngine.h"

#include <memory>
#include <thread>

struct PocketSphinxModel;

// One analysis on a PocketSphinx decoder, on a worker thread of its own
// ("kest.speech"). The library's voice detector cuts the sound into
// utterances: while one is heard its best guess so far is the volatile text,
// and when the speaker pauses the utterance ends and its words come as one
// final result, each word a run with its time. Speech that goes on without a
// pause is cut near `longestUtterance` seconds, at the quietest moment of the
// last `lookBack` seconds, so that the cut falls between words. The detector
// is asked after every tenth of a second counted from the first sample, in
// whatever pieces the sound arrives, so live and file analyses of one sound
// cut it alike.
class PocketSphinxAnalyzer final : public SpeechAnalyzer {
public:
    // `model` may be null: a language with no model fails in prepare().
    PocketSphinxAnalyzer(QString root, const PocketSphinxModel* model, RecognizerOptions options,
                         Delivery delivery, double longestUtterance = maxUtterance);
    ~PocketSphinxAnalyzer() override;

    QStringList selectedLocales() const override;
    void prepare() override;
    void start() override;
    void feed(const qint16* samples, qsizetype count) override;
    void endInput() override;
    std::optional<double> analyzeSequence(const std::function<std::vector<qint16>()>& next) override;
    void finalize(double seconds) override;
    void finish() override;
    void cancel() override;

    static constexpr double maxUtterance = 20;  // seconds; longer ones tire the search
    static constexpr double lookBack = 1.5;     // seconds before the limit searched for a place to cut
    static constexpr double aheadLimit = 10;    // seconds of sound a whole-file feed may queue

    struct State;

private:
    void stopWorker();

    std::shared_ptr<State> state_;
    std::thread worker_;
};
