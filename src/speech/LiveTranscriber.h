#pragma once

#include "library/TranscriptSegment.h"
#include "platform/speech/SpeechEngine.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

// Live transcription of one recording: the recorder feeds it the recording's
// samples (16 kHz, mono, signed 16-bit) and gets back volatile text, the words
// heard so far that may still change, and final transcript segments, timed on
// the recording's time line. Preparing the language's model is prepare(); a
// whole file is transcribeFile().
//
// The callbacks run on the recogniser's own thread, one at a time; whoever
// owns the transcriber moves work on its own state to its own thread. Every
// other call comes from one thread (the recorder's, the main thread), and the
// transcriber must outlive the tasks it hands out.
class LiveTranscriber {
public:
    using SegmentHandler = std::function<void(const TranscriptSegment&)>;
    using TextHandler = std::function<void(const QString&)>;
    using Progress = std::function<void(double)>;
    using FailureHandler = std::function<void(const QString& error)>;

    explicit LiveTranscriber(QString locale, double offset = 0);
    ~LiveTranscriber();  // stops what still runs; pending results go nowhere

    LiveTranscriber(const LiveTranscriber&) = delete;
    LiveTranscriber& operator=(const LiveTranscriber&) = delete;

    // Set before start(), not changed while running.
    SegmentHandler onFinal;   // once for every final segment
    TextHandler onVolatile;   // the current volatile text; "" when a final result replaces it
    FailureHandler onFailed;  // the recogniser gave up: nothing more will be delivered

    const QString& locale() const { return locale_; }

    // Loads the model and begins. Throws what the recogniser threw; the caller then cancels.
    QCoro::Task<> start();
    // Queues samples and returns at once; nothing after finish() or cancel().
    void feed(const qint16* samples, qsizetype count);
    void feed(const std::vector<qint16>& samples) { feed(samples.data(), qsizetype(samples.size())); }
    // Makes everything heard through `seconds` final (at a pause). Failures are only logged.
    QCoro::Task<> settle(double seconds);
    // Ends the input and returns once the last final segment was delivered.
    QCoro::Task<> finish();
    // Stops at once; what was not final is dropped.
    QCoro::Task<> cancel();

    // Makes the language ready: supported here, reserved, its model installed.
    // Throws TranscribeError for a language this system cannot transcribe at
    // all, SpeechError when its model cannot be installed.
    static QCoro::Task<> prepare(QString locale, Progress progress = {});
    // Whether the language's model is on this machine.
    static QCoro::Task<bool> isInstalled(QString locale);

    // The segments of a whole file, times from its start. `download` gets the
    // model download's fraction done, `progress` the end time of each result
    // as it arrives (on the recogniser's thread). Throws TranscribeError,
    // SpeechError or MediaError.
    static QCoro::Task<std::vector<TranscriptSegment>> transcribeFile(QString path, QString locale,
                                                                      Progress download = {}, Progress progress = {});

    // The engine every transcriber and preparation uses.
    static SpeechEngine& engine();

private:
    struct Sink;

    void release();  // the analyser gone, its language no longer in use

    QString locale_;
    double offset_ = 0;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<SpeechAnalyzer> analyzer_;
    bool inputOpen_ = false;
};
