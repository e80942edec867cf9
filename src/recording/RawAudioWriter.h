#pragma once

#include "recording/SpeechAudioFormat.h"

#include <QString>

// Appends the recording's sound to its audio.pcm: frames of one signed 16-bit
// little-endian sample each, no header. Its frame count is the recording's clock.
class RawAudioWriter {
public:
    // Opens the file for appending, creating it when missing; a file that is
    // already there is continued. Throws FileError.
    explicit RawAudioWriter(const QString& url);
    ~RawAudioWriter();

    RawAudioWriter(const RawAudioWriter&) = delete;
    RawAudioWriter& operator=(const RawAudioWriter&) = delete;

    // False when the write failed (logged); the file then still ends after the last whole write.
    bool write(const SpeechBuffer& buffer);
    bool write(const qint16* samples, qint64 frames);

    qint64 frames() const { return frames_; }
    double duration() const { return double(frames_) / speechAudioFormat.sampleRate; }

    // Puts what was written onto the disk; a failure is logged, never thrown.
    void sync();
    void close();  // never fails towards the caller

private:
    QString url_;
    int handle_ = -1;
    qint64 frames_ = 0;
};
