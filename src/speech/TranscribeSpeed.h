#pragma once

#include <QString>

#include <optional>

// How long transcribing a whole file takes on this machine, as last measured: the
// recognizer's seconds of work per second of sound, kept in the settings. Job texts
// say what that makes of a recording's length, and say nothing before a measure.
namespace TranscribeSpeed {

// Seconds of work per second of sound; none before the first whole-file transcription
// long enough to tell.
std::optional<double> measured();
// After a whole-file transcription, on the main thread: sound shorter than 20 s is
// mostly the recognizer's start and changes nothing.
void record(double soundSeconds, double workSeconds);

// "这台电脑上大约要 20 分钟" for `soundSeconds` of sound; empty before a measure.
QString estimate(double soundSeconds);
// `status` followed by the estimate in brackets when there is one, and "…".
QString status(const QString& status, double soundSeconds);

}  // namespace TranscribeSpeed
