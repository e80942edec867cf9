#pragma once

#include "recording/SpeechAudioFormat.h"

#include <QCoreApplication>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

// A recording's sound file that could not be made or read. The earlier files
// stay: audio.pcm is never deleted unless audio.m4a is complete.
class AudioFileError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(AudioFileError)

public:
    enum class Case {
        rawUnreadable,  // audio.pcm cannot be opened or read
        notWritten,     // the compressed file could not be written (full disk, encoder)
        notChecked,     // the written file does not read back as long as the raw sound
        notMoved,       // the finished file could not take its name
        rawNotDeleted,  // audio.m4a is complete, audio.pcm could not be removed
        unreadable      // a sound file that does not decode
    };

    AudioFileError(Case which, QString detail);

    Case which() const { return which_; }
    const QString& detail() const { return detail_; }  // what the system said
    QString userText() const;

private:
    Case which_;
    QString detail_;
};

// A recording's sound files: the raw audio.pcm the recorder writes, the
// compressed audio.m4a every later reader uses (AAC, 16 kHz, one channel,
// 32 kbit/s, written through audio.partial.m4a), and durations.
namespace AudioFiles {

inline constexpr qint64 chunkBytes = 320'000;  // 10 s of raw sound per read
inline constexpr int bitRate = 32'000;

// Compresses raw into target; on success target is complete and raw is gone.
// Throws AudioFileError; raw then stays (target exists only with rawNotDeleted).
void compress(const QString& raw, const QString& target);
// The same on a worker thread; the caller resumes on its own thread.
QCoro::Task<> compressInBackground(QString raw, QString target);

// A temporary CAF copy of the raw sound ("kest-<UUID>.caf" in the temporary
// folder) for readers that need a header; the caller deletes it. Throws AudioFileError.
QString cafCopy(const QString& raw);

double rawDuration(const QString& raw);  // size / 2 / 16,000; 0 when the size cannot be read
std::optional<double> duration(const QString& file);  // none for a file that is not sound

// Every sample of a sound file, in the recording format. Throws AudioFileError.
SpeechBuffer read(const QString& file);

// audio.m4a → audio.partial.m4a
QString partialURL(const QString& target);
// The encoder's priming (FFmpeg's AAC encoder starts with one frame of
// silence) plus one frame for the last, padded one, in samples at the encoded rate.
inline constexpr qint64 aacFrame = 1024;
inline constexpr qint64 aacPriming = 1024;
// How far the written file's stated length may stray from the raw sound's,
// whatever its length: a 2-hour file 14 s short is a damaged file.
inline constexpr double lengthSlack = double(aacPriming + aacFrame) / speechAudioFormat.sampleRate;
// The same, for callers that compare a file of `seconds` with its sound.
inline constexpr double tolerance(double /*seconds*/) { return lengthSlack; }
// Throws notChecked unless `written` states a length within lengthSlack of
// `frames` raw samples; a length that cannot be read fails too, so the raw sound stays.
void checkLength(const QString& written, qint64 frames);

}  // namespace AudioFiles
