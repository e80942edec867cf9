#pragma once

#include <QString>

#include <memory>
#include <vector>

// Decodes a file's first sound track into interleaved float samples at the
// track's own rate, in one or two channels, from any time exactly: after
// seek(t) the first sample read is the one at t.
class AudioTrackReader {
public:
    explicit AudioTrackReader(const QString& path);  // throws MediaError
    ~AudioTrackReader();
    AudioTrackReader(const AudioTrackReader&) = delete;
    AudioTrackReader& operator=(const AudioTrackReader&) = delete;

    int sampleRate() const;
    int channels() const;  // of what read() gives: 1 or 2

    // Seconds in the file's own time. Throws MediaError when the file cannot seek.
    void seek(double time);
    // Appends up to `frames` frames (a frame holds one sample of each channel);
    // gives how many; 0 once the track has ended. A damaged packet is skipped.
    qsizetype read(std::vector<float>& out, qsizetype frames);

private:
    struct State;
    std::unique_ptr<State> d;
};
