#pragma once

#include "recording/AppendFile.h"
#include "recording/SpeechAudioFormat.h"

#include <QString>

// Appends the recording's sound to its audio.pcm: frames of one signed 16-bit
// little-endian sample each, no header. Its frame count is the recording's clock.
// What is written reaches the disk within about a second, synced off the caller's thread.
class RawAudioWriter {
public:
    // Opens the file for appending, creating it when missing; a file that is
    // already there is continued. Throws FileError.
    explicit RawAudioWriter(const QString& url);

    RawAudioWriter(const RawAudioWriter&) = delete;
    RawAudioWriter& operator=(const RawAudioWriter&) = delete;

    // False when the write failed (logged); the file then still ends after the last whole write.
    bool write(const SpeechBuffer& buffer);
    bool write(const qint16* samples, qint64 frames);

    qint64 frames() const { return file_.size() / 2; }
    double duration() const { return double(frames()) / speechAudioFormat.sampleRate; }

    // Puts what was written onto the disk now (before a suspend); a failure is logged, never thrown.
    void sync() { file_.sync(); }
    void close() { file_.close(); }  // never fails towards the caller

private:
    AppendFile file_;
};
