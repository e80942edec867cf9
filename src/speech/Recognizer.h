#pragma once

#include "library/TranscriptSegment.h"
#include "platform/speech/SpeechEngine.h"

#include <QString>
#include <QStringList>

#include <vector>

// The recogniser module a language needs, and how its results become
// transcript segments; live and file transcription share both.
namespace Recognizer {

// Dictation for the dictation languages (with punctuation), the transcriber
// otherwise; live modules also report volatile (and, transcribers, fast) results.
RecognizerOptions make(const QString& locale, bool live);

// 2 for a dictation recogniser that listens for Hindi, whose word times come at
// half their length; 1 otherwise.
double timeScale(RecognizerKind kind, const QStringList& selectedLocales);

// The segments of one final result, its times shifted by `offset`.
std::vector<TranscriptSegment> segments(const SpeechResult& result, RecognizerKind kind, double timeScale,
                                        double offset);

}  // namespace Recognizer
